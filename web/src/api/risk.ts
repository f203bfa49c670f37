// Risk events of the risk engine and their disposition.
import { getJson, path, postJson } from "./endpoint";

export type Disposition = "confirm" | "whitelist" | "blacklist" | "escalate";

export interface RiskEvent {
  id: string;
  subjectType: string;
  subjectId?: string;
  score: number;
  tier: string;
  action: string;
  reasons?: string[];
  signals?: Record<string, unknown>;
  disposition?: Disposition | string;
  disposedBy?: string;
  disposedAt?: number | string;
  disposedReason?: string;
  ts: number | string;
}

/** GET /quorin/risk/events */
export const listRiskEvents = (signal?: AbortSignal) => getJson<RiskEvent[]>("/quorin/risk/events", { signal });

/** POST /quorin/risk/events/{id}/dispose; `reason` only when given. */
export const disposeRiskEvent = (id: string, action: Disposition, reason?: string) =>
  postJson<RiskEvent>(path`/quorin/risk/events/${id}/dispose`, { action, reason: reason || undefined });
