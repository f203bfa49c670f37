// Risk events raised by the platform's risk engine and their one-time
// disposition: the inspection page and the simulator.
import { any, dict, list, optional, record, str, num, time, type Shape } from "./shape.ts";

export type Disposition = "confirm" | "whitelist" | "blacklist" | "escalate";

export interface RiskEvent {
  id: string;
  subjectType: string;
  subjectId?: string;
  score: number;
  /** "high", "medium" or another tier. */
  tier: string;
  /** The enforcement applied: "block", "challenge" or another. */
  action: string;
  reasons?: string[];
  signals?: Record<string, unknown>;
  disposition?: Disposition | string;
  disposedBy?: string;
  disposedAt?: number | string;
  disposedReason?: string;
  ts: number | string;
}

/** POST /quorin/risk/events/{id}/dispose; `reason` only when given. */
export interface DisposeRequest {
  action: Disposition;
  reason?: string;
}

export const riskEvent: Shape<RiskEvent> = record<RiskEvent>({
  id: str,
  subjectType: str,
  subjectId: optional(str),
  score: num,
  tier: str,
  action: str,
  reasons: optional(list(str)),
  signals: optional(dict(any)),
  disposition: optional(str),
  disposedBy: optional(str),
  disposedAt: optional(time),
  disposedReason: optional(str),
  ts: time,
});
export const riskEventList = list(riskEvent);
