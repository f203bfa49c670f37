// Risk events raised by the risk engine (score, tier, the enforcement it
// applied, reasons and signals) and their one-time disposition by staff.
import type * as Wire from "../../../../contract/risk.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { StoreError, randomId, type IdSource } from "../codes/store.ts";
import { seedRisk } from "./seed.ts";

export const DISPOSITIONS = ["confirm", "whitelist", "blacklist", "escalate"] as const;
export type Disposition = (typeof DISPOSITIONS)[number];

export interface RiskEvent extends Wire.RiskEvent {
  id: string;
  subjectType: string;
  subjectId?: string;
  score: number;
  tier: string;
  action: string;
  reasons: string[];
  signals: Record<string, unknown>;
  disposition?: Disposition;
  disposedBy?: string;
  disposedAt?: number;
  disposedReason?: string;
  ts: number;
}

export function tierOf(score: number): "high" | "medium" | "low" {
  return score >= 80 ? "high" : score >= 50 ? "medium" : "low";
}

/** What the engine enforces at each tier. */
export function actionOf(tier: string): "block" | "challenge" | "allow" {
  return tier === "high" ? "block" : tier === "medium" ? "challenge" : "allow";
}

export class RiskStore {
  private readonly events: RiskEvent[] = [];

  constructor(
    private readonly now: () => number = Date.now,
    private readonly newId: IdSource = randomId,
  ) {}

  raise(fields: Omit<RiskEvent, "id" | "tier" | "action" | "ts"> & { ts?: number }): RiskEvent {
    const tier = tierOf(fields.score);
    const { ts, ...rest } = fields;
    const event: RiskEvent = { id: this.newId("rsk"), ...rest, tier, action: actionOf(tier), ts: ts ?? this.now() };
    this.events.push(event);
    return structuredClone(event);
  }

  /** Newest first. */
  list(): RiskEvent[] {
    return this.events.map((e) => structuredClone(e)).sort((a, b) => b.ts - a.ts);
  }

  /** A disposition is final: a second one is refused, whatever it is. */
  dispose(id: string, action: Disposition, by: string, reason?: string): RiskEvent {
    const event = this.events.find((e) => e.id === id);
    if (!event) throw new StoreError(404, `风险事件 ${id} 不存在`);
    if (event.disposition) throw new StoreError(409, "该风险事件已处置,不能重复处置");
    if (action === "blacklist" && !reason?.trim()) throw new StoreError(400, "拉黑对象需要填写处置原因");
    event.disposition = action;
    event.disposedBy = by;
    event.disposedAt = this.now();
    if (reason?.trim()) event.disposedReason = reason.trim();
    return structuredClone(event);
  }
}

/** Each enterprise's risk events. */
export const riskEvents = enterpriseState<RiskStore>("risk-events", {
  empty: (ctx) => new RiskStore(ctx.now),
  seed: (s, ctx) => seedRisk(s, ctx),
  after: [codePlatform],
});
