// Code batches: issue, list, statistics, exports and binding a whole batch.
// The issue and binding pages and the simulator.
import type { ResolutionType } from "./segments.ts";
import { bool, dict, list, num, optional, record, str, time, type Shape } from "./shape.ts";

/** Largest batch the platform builds a QR archive for; larger batches print from the CSV. */
export const QR_ARCHIVE_MAX_CODES = 5000;

export type CodeStatusKey = "printed" | "assigned" | "active" | "void";

/** Count of codes per status (statuses without codes may be absent). */
export type StatusCounts = Partial<Record<CodeStatusKey | (string & {}), number>>;

export interface Batch {
  batchId: string;
  segmentPrefix: string;
  resolutionType?: ResolutionType | (string & {});
  ref?: string;
  label?: string;
  note?: string;
  count: number;
  seqStart: number;
  seqEnd: number;
  byStatus: StatusCounts;
  activatedRate?: number;
  createdAt: number | string;
}

/** POST /quorin/codes/batch */
export interface IssueRequest {
  segmentPrefix: string;
  count: number;
  /** The same key always answers with the same batch. */
  idempotencyKey: string;
  label?: string;
  note?: string;
  segmentName?: string;
  resolutionType?: "item" | "sku" | "group";
  ref?: string;
}

export interface IssueResult {
  batchId: string;
  count: number;
  seqStart: number;
  seqEnd: number;
  /** What the batch was bound to, as text. */
  bound?: string;
  /** Set when the key had already issued this batch. */
  replayed?: boolean;
  tokens: string[];
}

export interface BatchStats {
  batchId?: string;
  total: number;
  byStatus: StatusCounts;
  activatedRate?: number;
}

/** GET /quorin/codes/batch/{batchId}/export */
export interface BatchCsv {
  csv: string;
}

/** What a code or batch is bound to. */
export interface BindTarget {
  resolutionType: ResolutionType;
  ref?: string;
  url?: string;
}

/** POST /quorin/codes/batch/{batchId}/bind */
export interface BatchBindResult {
  bound: number;
}

const statusCounts: Shape<StatusCounts> = dict(num);

export const batch: Shape<Batch> = record<Batch>({
  batchId: str,
  segmentPrefix: str,
  resolutionType: optional(str),
  label: optional(str),
  note: optional(str),
  count: num,
  seqStart: num,
  seqEnd: num,
  byStatus: statusCounts,
  activatedRate: optional(num),
  createdAt: time,
});
export const batchList = list(batch);

export const issueResult: Shape<IssueResult> = record<IssueResult>({
  batchId: str,
  count: num,
  seqStart: num,
  seqEnd: num,
  bound: optional(str),
  replayed: optional(bool),
  tokens: list(str),
});

/** What comes before the tokens in an issue answer (shown while the tokens arrive). */
export type IssueHead = Omit<IssueResult, "tokens">;
export const issueHead: Shape<IssueHead> = record<IssueHead>({
  batchId: str,
  count: num,
  seqStart: num,
  seqEnd: num,
  bound: optional(str),
  replayed: optional(bool),
});

export const batchStats: Shape<BatchStats> = record<BatchStats>({
  total: num,
  byStatus: statusCounts,
  activatedRate: optional(num),
});

export const batchCsv: Shape<BatchCsv> = record<BatchCsv>({ csv: str });

export const batchBindResult: Shape<BatchBindResult> = record<BatchBindResult>({ bound: num });
