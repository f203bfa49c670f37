// Inspection panel: channel-integrity statistics, anomaly details and the
// authorised channel / region of codes.
import { getJson, postJson, withQuery } from "./endpoint";

export interface AnomalyStat {
  kind: string;
  count: number;
}

export interface Anomaly {
  id: string;
  token: string;
  kind: string;
  detail?: unknown;
  ts: number | string;
}

/** Exactly one of `batchId` and `tokens`; channel and region only when given. */
export type AuthorizeRequest = ({ batchId: string; tokens?: never } | { tokens: string[]; batchId?: never }) & {
  authorizedChannel?: string;
  authorizedRegion?: string;
};

/** GET /quorin/audit-panel/stats */
export const getAnomalyStats = (signal?: AbortSignal) =>
  getJson<AnomalyStat[]>("/quorin/audit-panel/stats", { signal });

/** GET /quorin/audit-panel/anomalies, with `kind` when filtering. */
export const listAnomalies = (kind?: string, signal?: AbortSignal) =>
  getJson<Anomaly[]>(withQuery("/quorin/audit-panel/anomalies", { kind }), { signal });

/** POST /quorin/audit-panel/authorize */
export const authorizeChannel = (request: AuthorizeRequest) =>
  postJson<{ updated: number }>("/quorin/audit-panel/authorize", { ...request });
