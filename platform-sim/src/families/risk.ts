// Risk events raised by the risk engine (score, tier, the enforcement it
// applied, reasons and signals) and their one-time disposition by staff.
import type { Context } from "hono";
import { authOf, requireScope } from "../auth.ts";
import type { SimApp, SimContext } from "../context.ts";
import { readJsonObject, str } from "../http.ts";
import { DAY, HOUR, MINUTE, SEED_IDS } from "../state.ts";
import { codePlatform, codeSeedIndex, ensureCodePlatform } from "./code-platform.ts";
import { StoreError, randomId, type IdSource } from "./code-store.ts";
import { orgSlice } from "./org-slice.ts";

export const DISPOSITIONS = ["confirm", "whitelist", "blacklist", "escalate"] as const;
export type Disposition = (typeof DISPOSITIONS)[number];

/** Access-control managers dispose of risk events; code managers may too. */
const WRITE = ["quorin:accesscontrol:manage", "quorin:code:manage"];

export interface RiskEvent {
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

export const riskSlice = orgSlice<RiskStore>(
  "risk-events",
  (ctx) => new RiskStore(ctx.now),
  (s, ctx) => {
    const store = new RiskStore(ctx.now, (prefix) => s.prng.id(prefix));
    const { codes } = codePlatform(ctx, SEED_IDS.demoOrg);
    const index = codeSeedIndex(ctx);
    const gift = codes.batchTokens(index.skuBatchId, 0, 60);
    const ago = (ms: number) => s.anchor - ms;
    const dev = () => `dev_${s.prng.hex(10)}`;
    const seeded: (Omit<RiskEvent, "id" | "tier" | "action" | "ts"> & { ts: number })[] = [
      {
        subjectType: "device",
        subjectId: dev(),
        score: 96,
        reasons: ["同一设备 10 分钟内扫码 38 次", "模拟器特征"],
        signals: { scansPer10m: 38, emulator: true, distinctTokens: 31 },
        ts: ago(2 * HOUR),
      },
      {
        subjectType: "ip",
        subjectId: "203.0.113.45",
        score: 88,
        reasons: ["IP 位于数据中心网段", "1 小时内跨 6 个批次扫码"],
        signals: { ipType: "datacenter", asn: "AS14061", batches: 6 },
        ts: ago(9 * HOUR),
      },
      {
        subjectType: "token",
        subjectId: gift[41]!,
        score: 83,
        reasons: ["短时间跨省扫码(杭州 → 深圳 12 分钟)", "扫码地与授权区域不符"],
        signals: { geoVelocityKmH: 5400, authorizedRegion: "上海", scanRegions: ["浙江", "广东"] },
        ts: ago(1 * DAY + 3 * HOUR),
      },
      {
        subjectType: "profile",
        subjectId: `prf_${s.prng.hex(10)}`,
        score: 71,
        reasons: ["设备指纹与 5 个画像关联"],
        signals: { linkedProfiles: 5, sharedDevice: true },
        ts: ago(2 * DAY),
      },
      {
        subjectType: "token",
        subjectId: gift[17]!,
        score: 64,
        reasons: ["激活后 30 天无复扫却在二手平台出现"],
        signals: { marketplace: "xianyu", daysSinceActivation: 30 },
        ts: ago(3 * DAY + 7 * HOUR),
      },
      {
        subjectType: "device",
        subjectId: dev(),
        score: 57,
        reasons: ["夜间批量扫码", "UA 与设备型号不符"],
        signals: { hour: 3, scans: 14, uaMismatch: true },
        ts: ago(4 * DAY + 40 * MINUTE),
      },
      {
        subjectType: "session",
        score: 52,
        reasons: ["验真页被脚本高频刷新"],
        signals: { requestsPerMinute: 120 },
        ts: ago(5 * DAY),
      },
      {
        subjectType: "ip",
        subjectId: "198.51.100.23",
        score: 35,
        reasons: ["代理出口"],
        signals: { ipType: "proxy" },
        ts: ago(6 * DAY),
      },
      {
        subjectType: "device",
        subjectId: dev(),
        score: 91,
        reasons: ["同一设备激活 12 个礼盒码"],
        signals: { activations: 12 },
        disposition: "blacklist",
        disposedBy: "林晓",
        disposedAt: ago(6 * DAY),
        disposedReason: "黄牛批量激活,已与渠道核实",
        ts: ago(7 * DAY),
      },
      {
        subjectType: "profile",
        subjectId: `prf_${s.prng.hex(10)}`,
        score: 61,
        reasons: ["同一手机号 3 天内注册 4 个账号"],
        signals: { accounts: 4 },
        disposition: "whitelist",
        disposedBy: "赵一鸣",
        disposedAt: ago(8 * DAY),
        ts: ago(9 * DAY),
      },
      {
        subjectType: "token",
        subjectId: gift[5]!,
        score: 78,
        reasons: ["扫码地与授权区域不符"],
        signals: { authorizedRegion: "上海", scanRegion: "四川" },
        disposition: "escalate",
        disposedBy: "林晓",
        disposedAt: ago(10 * DAY),
        disposedReason: "转渠道经理核实",
        ts: ago(11 * DAY),
      },
    ];
    for (const event of seeded) store.raise(event);
    return store;
  },
);

export function register(api: SimApp, ctx: SimContext): void {
  ensureCodePlatform(ctx);
  riskSlice.ensure(ctx);
  const R = (c: Context) => riskSlice.of(ctx, authOf(c).orgId);

  api.get("/quorin/risk/events", (c) => c.json(R(c).list()));

  api.post("/quorin/risk/events/:id/dispose", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    const action = str(body, "action", { required: true, oneOf: DISPOSITIONS }) as Disposition;
    const reason = str(body, "reason", { max: 500 });
    const { claims } = authOf(c);
    return c.json(R(c).dispose(c.req.param("id"), action, claims.name || claims.username, reason));
  });
}

/** Test-only: raise an event as the engine would (`/__sim/risk/events`). */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/risk/events", async (c) => {
    const body = await readJsonObject(c);
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const score = typeof body.score === "number" ? body.score : 90;
    const reasons = Array.isArray(body.reasons) ? body.reasons.map(String) : ["测试事件"];
    const signals = body.signals && typeof body.signals === "object" ? (body.signals as Record<string, unknown>) : {};
    const subjectId = str(body, "subjectId", { max: 200 });
    const event = riskSlice.of(ctx, orgId).raise({
      subjectType: str(body, "subjectType", { max: 50 }) ?? "device",
      ...(subjectId ? { subjectId } : {}),
      score,
      reasons,
      signals,
    });
    return c.json(event, 201);
  });
}
