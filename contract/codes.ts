// Single codes: look-up, library listing, scans, bind, rebind, void and the
// covert mark of a code. The code pages and the simulator.
import type { CodeStatusKey } from "./batches.ts";
import type { ResolutionType } from "./segments.ts";
import { bool, list, optional, record, str, time, type Shape } from "./shape.ts";

export interface Code {
  token: string;
  status: CodeStatusKey | (string & {});
  resolutionType?: ResolutionType | (string & {});
  targetRef?: string;
  targetUrl?: string;
  batchId?: string;
  segmentPrefix?: string;
  seq?: number;
  createdAt?: number | string;
  boundAt?: number | string;
  activatedAt?: number | string;
  voidedAt?: number | string;
  voidReason?: string;
  /** The code has a covert mark; issuing another replaces it. */
  hasCovert?: boolean;
}

export interface Scan {
  id: string;
  ts: number | string;
  channel?: string;
  geo?: Record<string, unknown>;
  device?: Record<string, unknown>;
}

/** GET /quorin/codes: the set filters. */
export interface CodeFilter {
  status?: string;
  segment?: string;
  batchId?: string;
  limit?: number;
  offset?: number;
}

/** POST /quorin/codes/{token}/void */
export interface VoidRequest {
  reason?: string;
}

/** POST /quorin/covert/assign: the new mark, shown once. */
export interface CovertIssued {
  token?: string;
  covert: string;
}

/** POST /quorin/covert/verify */
export interface CovertVerdict {
  token?: string;
  hasCovert: boolean;
  genuine: boolean;
}

// The place and device are printed from whatever keys they carry.
const object = record<Record<string, unknown>>({});

export const code: Shape<Code> = record<Code>({
  token: str,
  status: str,
  resolutionType: optional(str),
  targetRef: optional(str),
  targetUrl: optional(str),
  batchId: optional(str),
  segmentPrefix: optional(str),
  createdAt: optional(time),
  boundAt: optional(time),
  activatedAt: optional(time),
  voidedAt: optional(time),
  hasCovert: optional(bool),
});
export const codeList = list(code);

export const scan: Shape<Scan> = record<Scan>({
  id: str,
  ts: time,
  channel: optional(str),
  geo: optional(object),
  device: optional(object),
});
export const scanList = list(scan);

export const covertIssued: Shape<CovertIssued> = record<CovertIssued>({ covert: str });
export const covertVerdict: Shape<CovertVerdict> = record<CovertVerdict>({ hasCovert: bool, genuine: bool });
