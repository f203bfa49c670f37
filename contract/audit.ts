// Inspection panel (audit-panel): channel-integrity statistics, anomaly
// details and the authorised channel / region of codes: the inspection page
// and the simulator.
import { any, list, num, record, str, time, type Shape } from "./shape.ts";

export type AnomalyKind = "channel_mismatch" | "region_mismatch" | "amazon_hijack_suspect";

export interface AnomalyStat {
  kind: AnomalyKind | string;
  count: number;
}

export interface Anomaly {
  id: string;
  token: string;
  kind: AnomalyKind | string;
  detail?: unknown;
  ts: number | string;
}

/** Exactly one of `batchId` and `tokens`; channel and region only when given. */
export type AuthorizeRequest = ({ batchId: string; tokens?: never } | { tokens: string[]; batchId?: never }) & {
  authorizedChannel?: string;
  authorizedRegion?: string;
};

export interface AuthorizeResult {
  updated: number;
  /** Tokens of the list that are not codes of the enterprise (at most 100). */
  unknown?: string[];
}

export const anomalyStat: Shape<AnomalyStat> = record<AnomalyStat>({ kind: str, count: num });
export const anomalyStatList = list(anomalyStat);

export const anomaly: Shape<Anomaly> = record<Anomaly>({ id: str, token: str, kind: str, detail: any, ts: time });
export const anomalyList = list(anomaly);

export const authorizeResult: Shape<AuthorizeResult> = record<AuthorizeResult>({ updated: num });
