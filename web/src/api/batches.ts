// Code batches: issue, list, statistics, exports and binding a whole batch.
import { getBlob, getJson, path, postJson, withQuery } from "./endpoint";
import type { ResolutionType } from "./segments";

export type CodeStatusKey = "printed" | "assigned" | "active" | "void";

export interface Batch {
  batchId: string;
  segmentPrefix: string;
  resolutionType?: ResolutionType;
  label?: string;
  note?: string;
  count: number;
  seqStart: number;
  seqEnd: number;
  byStatus: Partial<Record<CodeStatusKey | string, number>>;
  activatedRate?: number;
  createdAt: number | string;
}

export interface IssueRequest {
  segmentPrefix: string;
  count: number;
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
  bound?: string;
  tokens: string[];
}

export interface BatchStats {
  total: number;
  byStatus: Partial<Record<CodeStatusKey | string, number>>;
  activatedRate?: number;
}

export interface BindTarget {
  resolutionType: ResolutionType;
  ref?: string;
  url?: string;
}

/** POST /quorin/codes/batch; the same `idempotencyKey` always answers with the same batch. */
export const issueBatch = (req: IssueRequest) => postJson<IssueResult>("/quorin/codes/batch", { ...req });

/** GET /quorin/codes/batches */
export const listBatches = (signal?: AbortSignal) => getJson<Batch[]>("/quorin/codes/batches", { signal });

/** GET /quorin/codes/batch/{batchId}/stats */
export const getBatchStats = (batchId: string, signal?: AbortSignal) =>
  getJson<BatchStats>(path`/quorin/codes/batch/${batchId}/stats`, { signal });

/** GET /quorin/codes/batch/{batchId}/export: the printing file's text as `{ csv }`. */
export const exportBatchCsv = (batchId: string) =>
  getJson<{ csv: string }>(path`/quorin/codes/batch/${batchId}/export`);

/** GET /quorin/codes/batch/{batchId}/export-qr?domain=…: a ZIP of QR images (short error form). */
export const exportBatchQr = (batchId: string, domain?: string) =>
  getBlob(withQuery(path`/quorin/codes/batch/${batchId}/export-qr`, { domain }));

/** POST /quorin/codes/batch/{batchId}/bind: binds the batch's printed codes. */
export const bindBatch = (batchId: string, target: BindTarget) =>
  postJson<{ bound: number }>(path`/quorin/codes/batch/${batchId}/bind`, { ...target });
