// Inspection panel: channel-integrity statistics, anomaly details and the
// authorised channel / region of codes.
import { queryOptions } from "@tanstack/react-query";
import {
  anomalyList,
  anomalyStatList,
  authorizeResult,
  type Anomaly,
  type AnomalyKind,
  type AnomalyStat,
  type AuthorizeRequest,
  type AuthorizeResult,
} from "@contract/audit.ts";
import { getJson, postJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export type { Anomaly, AnomalyKind, AnomalyStat, AuthorizeRequest, AuthorizeResult };

/** GET /quorin/audit-panel/stats */
export const getAnomalyStats = (signal?: AbortSignal) =>
  getJson("/quorin/audit-panel/stats", { signal, shape: anomalyStatList });

/** GET /quorin/audit-panel/anomalies, with `kind` when filtering. */
export const listAnomalies = (kind?: string, signal?: AbortSignal) =>
  getJson(withQuery("/quorin/audit-panel/anomalies", { kind }), { signal, shape: anomalyList });

/** POST /quorin/audit-panel/authorize */
export const authorizeChannel = (request: AuthorizeRequest) =>
  postJson("/quorin/audit-panel/authorize", { ...request }, { shape: authorizeResult });

// Keys of the family carry its path name: "audit" alone would be the administration audit log.
export const auditKeys = {
  ...familyKeys("audit-panel"),
  stats: () => ["audit-panel", "stats"] as const,
  /** Every kind (none) or one kind: "" and none are the same list. */
  anomalies: (kind?: string) => ["audit-panel", "anomalies", kind || null] as const,
};

export const auditQueries = {
  stats: () => queryOptions({ queryKey: auditKeys.stats(), queryFn: ({ signal }) => getAnomalyStats(signal) }),
  anomalies: (kind?: string) =>
    queryOptions({
      queryKey: auditKeys.anomalies(kind),
      queryFn: ({ signal }) => listAnomalies(kind || undefined, signal),
    }),
};
