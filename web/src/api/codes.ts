// Single codes: look-up, library listing, scans, bind, rebind, void, and the
// covert mark of a code.
import type { BindTarget, CodeStatusKey } from "./batches";
import { getJson, path, postJson, withQuery } from "./endpoint";
import type { ResolutionType } from "./segments";

export interface Code {
  token: string;
  status: CodeStatusKey | string;
  resolutionType?: ResolutionType | string;
  targetRef?: string;
  targetUrl?: string;
  batchId?: string;
  segmentPrefix?: string;
  createdAt?: number | string;
  boundAt?: number | string;
  activatedAt?: number | string;
  voidedAt?: number | string;
  voidReason?: string;
}

export interface Scan {
  id: string;
  ts: number | string;
  channel?: string;
  geo?: Record<string, unknown>;
  device?: Record<string, unknown>;
}

export interface CodeFilter {
  status?: string;
  segment?: string;
  batchId?: string;
  limit?: number;
  offset?: number;
}

/** GET /quorin/codes with the set filters. */
export const listCodes = (filter: CodeFilter, signal?: AbortSignal) =>
  getJson<Code[]>(withQuery("/quorin/codes", { ...filter }), { signal });

/** GET /quorin/codes/{token} */
export const getCode = (token: string, signal?: AbortSignal) => getJson<Code>(path`/quorin/codes/${token}`, { signal });

/** GET /quorin/codes/{token}/scans */
export const listScans = (token: string, signal?: AbortSignal) =>
  getJson<Scan[]>(path`/quorin/codes/${token}/scans`, { signal });

/** POST /quorin/codes/{token}/void: `{ reason }` when a reason is given, else `{}`. */
export const voidCode = (token: string, reason?: string) =>
  postJson<Code>(path`/quorin/codes/${token}/void`, reason ? { reason } : {});

/** POST /quorin/codes/{token}/bind */
export const bindCode = (token: string, target: BindTarget) =>
  postJson<Code>(path`/quorin/codes/${token}/bind`, { ...target });

/** POST /quorin/codes/{token}/rebind */
export const rebindCode = (token: string, target: BindTarget) =>
  postJson<Code>(path`/quorin/codes/${token}/rebind`, { ...target });

/** POST /quorin/covert/assign: the new mark, to be shown once. */
export const assignCovert = (token: string) => postJson<{ covert: string }>("/quorin/covert/assign", { token });

/** POST /quorin/covert/verify */
export const verifyCovert = (token: string, covert: string) =>
  postJson<{ hasCovert: boolean; genuine: boolean }>("/quorin/covert/verify", { token, covert });

export type { ResolutionType };
