// Campaigns of one enterprise, their redemptions (participation records) and
// the playbooks that make draft campaigns. Redemptions name real profiles and
// the real codes they scanned.
import type {
  Campaign,
  CampaignRules,
  CampaignType,
  Playbook,
  Redemption,
  Reward,
} from "../../../../contract/campaigns.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail, type JsonObject } from "../../http.ts";
import { cdp } from "../cdp/store.ts";
import { seedCampaigns } from "./seed.ts";

export const CAMPAIGN_TYPES = ["coupon", "lottery", "cashback", "gift"] as const;
export const CURRENCIES = ["USD", "EUR", "GBP", "JPY", "CNY", "MXN"] as const;

export interface CampaignRecord extends Campaign {
  type: CampaignType;
  reward: Reward;
  createdBy: string;
  createdAt: number;
  /** Who launched it into approval (may not approve it either). */
  submittedBy?: string;
  approvedBy?: string;
  deletedAt?: number;
}

export interface RedemptionRecord extends Redemption {
  campaignId: string;
  ts: number;
}

export interface CampaignState {
  campaigns: CampaignRecord[];
  redemptions: RedemptionRecord[];
}

export const campaigns = enterpriseState<CampaignState>("campaigns", {
  empty: () => ({ campaigns: [], redemptions: [] }),
  seed: (s, ctx) => seedCampaigns(s, ctx),
  // Redemptions are by the seeded profiles, of the codes they scanned.
  after: [cdp],
});

export function findCampaign(state: CampaignState, id: string): CampaignRecord {
  const c = state.campaigns.find((x) => x.id === id && x.deletedAt === undefined);
  if (!c) fail(404, "活动不存在");
  return c;
}

export function publicCampaign(c: CampaignRecord): Campaign {
  const { deletedAt: _d, submittedBy: _s, approvedBy: _a, ...rest } = c;
  return structuredClone(rest);
}

const isNum = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

function numberField(r: JsonObject, key: string, min: number, max?: number, label = key): number {
  const v = r[key];
  if (!isNum(v)) fail(400, `奖励字段 ${label} 必须是数字`);
  if (v < min) fail(400, `奖励字段 ${label} 不能小于 ${min}`);
  if (max !== undefined && v > max) fail(400, `奖励字段 ${label} 不能大于 ${max}`);
  return v;
}

function currency(r: JsonObject): string {
  const c = r.currency;
  if (typeof c !== "string" || !(CURRENCIES as readonly string[]).includes(c)) fail(400, "奖励币种无效");
  return c;
}

/** The reward must be the type's own shape; percentages are at most 100. */
export function readReward(raw: unknown, type: CampaignType): Reward {
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) fail(400, "缺少奖励设置 reward");
  const r = raw as JsonObject;
  if (r.kind !== type) fail(400, `奖励类型 ${String(r.kind)} 与活动类型 ${type} 不符`);
  switch (type) {
    case "coupon": {
      const discountType = r.discountType;
      if (discountType !== "amount_off" && discountType !== "percent" && discountType !== "fixed")
        fail(400, "优惠方式无效");
      const value = numberField(r, "value", 0, discountType === "percent" ? 100 : undefined, "value");
      return { kind: "coupon", discountType, value, threshold: numberField(r, "threshold", 0), currency: currency(r) };
    }
    case "cashback": {
      const mode = r.mode;
      if (mode !== "percent" && mode !== "fixed") fail(400, "返现方式无效");
      const value = numberField(r, "value", 0, mode === "percent" ? 100 : undefined);
      return { kind: "cashback", mode, value, currency: currency(r) };
    }
    case "gift": {
      if (typeof r.name !== "string") fail(400, "赠品名称必须是文本");
      if (r.sku !== undefined && typeof r.sku !== "string") fail(400, "赠品 SKU 必须是文本");
      const sku = typeof r.sku === "string" && r.sku.trim() ? r.sku.trim() : undefined;
      return { kind: "gift", name: r.name.trim().slice(0, 100), ...(sku ? { sku } : {}) };
    }
    case "lottery": {
      const winRate = numberField(r, "winRate", 0, 1);
      if (!Array.isArray(r.prizes) || r.prizes.length === 0) fail(400, "抽奖至少需要一个奖品");
      const prizes = r.prizes.map((p: unknown) => {
        if (!p || typeof p !== "object") fail(400, "奖品格式无效");
        const prize = p as JsonObject;
        if (typeof prize.name !== "string") fail(400, "奖品名称必须是文本");
        return { name: prize.name.trim(), weight: numberField(prize, "weight", 0) };
      });
      return { kind: "lottery", winRate, prizes };
    }
  }
}

const DATE = /^\d{4}-\d{2}-\d{2}$/;

function intAtLeast(v: unknown, min: number, what: string): number | undefined {
  if (v === undefined || v === null) return undefined;
  if (typeof v !== "number" || !Number.isInteger(v) || v < min) fail(400, `${what} 必须是不小于 ${min} 的整数`);
  return v;
}

/** Checks the delivery rules: real dates in order, daily hours in order, known segments. */
export function readRules(raw: unknown, ctx: SimContext, orgId: string): CampaignRules | undefined {
  if (raw === undefined || raw === null) return undefined;
  if (typeof raw !== "object" || Array.isArray(raw)) fail(400, "rules 必须是对象");
  const r = raw as JsonObject;
  const out: CampaignRules = {};
  const tw = r.timeWindow as JsonObject | undefined;
  if (tw !== undefined && tw !== null) {
    const w: NonNullable<CampaignRules["timeWindow"]> = {};
    for (const key of ["start", "end"] as const) {
      const v = tw[key];
      if (v === undefined || v === null || v === "") continue;
      if (typeof v !== "string" || !DATE.test(v) || Number.isNaN(Date.parse(v))) fail(400, `日期 ${key} 无效`);
      w[key] = v;
    }
    if (w.start && w.end && w.start > w.end) fail(400, "开始日期不能晚于结束日期");
    if (tw.dailyHours !== undefined && tw.dailyHours !== null) {
      const h = tw.dailyHours;
      if (!Array.isArray(h) || h.length !== 2 || !h.every((x) => Number.isInteger(x)))
        fail(400, "每日时段必须是 [起, 止] 两个整点");
      const [a, b] = h as [number, number];
      if (a < 0 || a > 23 || b < 0 || b > 24) fail(400, "每日时段超出范围(起 0–23,止 0–24)");
      if (a >= b) fail(400, "每日起(时)必须早于每日止(时)");
      w.dailyHours = [a, b];
    }
    if (Object.keys(w).length) out.timeWindow = w;
  }
  const region = r.region as JsonObject | undefined;
  if (region !== undefined && region !== null) {
    const allow = region.allow;
    if (!Array.isArray(allow) || allow.some((x) => typeof x !== "string" || !/^[A-Z]{2}$/.test(x)))
      fail(400, "投放地区必须是两位大写 ISO 国家码");
    if (allow.length) out.region = { allow: [...new Set(allow as string[])] };
  }
  const audience = r.audience as JsonObject | undefined;
  if (audience !== undefined && audience !== null) {
    const segs = audience.segments;
    if (!Array.isArray(segs) || segs.some((x) => typeof x !== "string")) fail(400, "目标分群必须是分群 id 列表");
    const known = new Set(
      cdp
        .of(ctx, orgId)
        .activeSegments()
        .map((s) => s.id),
    );
    const unknown = (segs as string[]).filter((id) => !known.has(id));
    if (unknown.length) fail(400, `分群不存在: ${unknown.join(", ")}`);
    if (segs.length) out.audience = { segments: [...new Set(segs as string[])] };
  }
  const freq = r.frequency as JsonObject | undefined;
  if (freq !== undefined && freq !== null) {
    const perPerson = intAtLeast(freq.perPerson, 0, "每人累计上限");
    const perDay = intAtLeast(freq.perDay, 0, "每人每日上限");
    const f: NonNullable<CampaignRules["frequency"]> = {};
    if (perPerson) f.perPerson = perPerson;
    if (perDay) f.perDay = perDay;
    if (Object.keys(f).length) out.frequency = f;
  }
  return Object.keys(out).length ? out : undefined;
}

/** The playbooks on offer and how each turns its parameters into a draft. */
export interface PlaybookRecipe extends Playbook {
  build(params: Record<string, unknown>): {
    name: string;
    type: CampaignType;
    reward: Reward;
    rules?: CampaignRules;
    inventoryTotal?: number;
  };
}
