// Rules of the campaign and playbook pages: type and status vocabulary, reward
// defaults and summaries, the rules editor's form and its request, checks
// before saving, and playbook parameters.
import type {
  Campaign,
  CampaignRules,
  CampaignType,
  CouponReward,
  LotteryPrize,
  Playbook,
  PlaybookParam,
  PlaybookParamValue,
  Reward,
} from "@/api/campaigns";
import type { ChipColor } from "@/kit";

export const CAMPAIGN_TYPES: Array<{ key: CampaignType; label: string }> = [
  { key: "coupon", label: "优惠券" },
  { key: "lottery", label: "抽奖" },
  { key: "cashback", label: "返现" },
  { key: "gift", label: "赠品" },
];

export function typeLabel(type: string): string {
  return CAMPAIGN_TYPES.find((t) => t.key === type)?.label ?? type;
}

const STATUS: Record<string, { color: ChipColor; label: string }> = {
  draft: { color: "primary", label: "草稿" },
  active: { color: "success", label: "进行中" },
  pending_approval: { color: "warning", label: "待审批" },
  paused: { color: "default", label: "已暂停" },
  ended: { color: "danger", label: "已结束" },
};

export function statusDisplay(status: string): { color: ChipColor; label: string } {
  return STATUS[status] ?? { color: "primary", label: status };
}

export const CURRENCIES = ["USD", "EUR", "GBP", "JPY", "CNY", "MXN"] as const;

export const DISCOUNT_TYPES: Array<{ key: CouponReward["discountType"]; label: string }> = [
  { key: "amount_off", label: "满减(减固定金额)" },
  { key: "percent", label: "折扣(按百分比)" },
  { key: "fixed", label: "固定面额券" },
];

export const CASHBACK_MODES: Array<{ key: "percent" | "fixed"; label: string }> = [
  { key: "percent", label: "按比例返现(%)" },
  { key: "fixed", label: "固定金额返现" },
];

/** The reward a type starts with whenever it is chosen. */
export function defaultReward(type: CampaignType): Reward {
  switch (type) {
    case "coupon":
      return { kind: "coupon", discountType: "amount_off", value: 10, threshold: 0, currency: "USD" };
    case "cashback":
      return { kind: "cashback", mode: "percent", value: 5, currency: "USD" };
    case "gift":
      return { kind: "gift", name: "", sku: "" };
    case "lottery":
      return { kind: "lottery", winRate: 0.1, prizes: [{ name: "一等奖", weight: 1 }] };
  }
}

/** Each prize's share in whole percent; a weight sum of 0 counts as 1. */
export function lotteryShares(prizes: readonly LotteryPrize[]): number[] {
  const sum = prizes.reduce((s, p) => s + (Number.isFinite(p.weight) ? p.weight : 0), 0) || 1;
  return prizes.map((p) => Math.round(((Number.isFinite(p.weight) ? p.weight : 0) / sum) * 100));
}

/** One line describing a reward; "—" when there is none. */
export function rewardSummary(reward: Campaign["reward"]): string {
  if (!reward || typeof reward !== "object") return "—";
  const r = reward as Record<string, unknown>;
  switch (r.kind) {
    case "coupon": {
      const head =
        r.discountType === "percent" ? `${String(r.value)}% 折扣` : `减 ${String(r.value)} ${String(r.currency)}`;
      return Number(r.threshold) ? `${head}(满${String(r.threshold)})` : head;
    }
    case "cashback":
      return r.mode === "percent" ? `返现 ${String(r.value)}%` : `返现 ${String(r.value)} ${String(r.currency)}`;
    case "gift":
      return `赠品:${typeof r.name === "string" && r.name ? r.name : "(未命名)"}`;
    case "lottery": {
      const prizes = Array.isArray(r.prizes) ? r.prizes.length : 0;
      return `抽奖 中奖率${Math.round(Number(r.winRate) * 100)}% · ${prizes} 个奖品`;
    }
    default:
      return "—";
  }
}

/** A typed amount, threshold or weight: empty or unreadable reads as 0. */
export function amountOf(text: string): number {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? 0 : n;
}

/** The win rate, clamped to 0..1. */
export function winRateOf(text: string): number {
  return Math.min(1, Math.max(0, amountOf(text)));
}

/** An hour or cap field: a whole number, or cleared when it is not one. */
export function wholeOrBlank(text: string): number | "" {
  if (text.trim() === "") return "";
  const n = Number(text);
  return Number.isInteger(n) && n >= 0 ? n : "";
}

/** What the rules editor holds. */
export interface RulesForm {
  start: string;
  end: string;
  startHour: number | "";
  endHour: number | "";
  countries: string;
  segments: string[];
  perPerson: number | "";
  perDay: number | "";
  inventory: number | "";
}

export const EMPTY_RULES: RulesForm = {
  start: "",
  end: "",
  startHour: "",
  endHour: "",
  countries: "",
  segments: [],
  perPerson: "",
  perDay: "",
  inventory: "",
};

export function countriesOf(text: string): string[] {
  return text
    .split(",")
    .map((c) => c.trim().toUpperCase())
    .filter(Boolean);
}

/** The editor's rules as the request carries them: every empty part left out. */
export function rulesToRequest(form: RulesForm): { rules: CampaignRules; inventoryTotal?: number } {
  const rules: CampaignRules = {};
  const tw: NonNullable<CampaignRules["timeWindow"]> = {};
  if (form.start) tw.start = form.start;
  if (form.end) tw.end = form.end;
  if (form.startHour !== "" && form.endHour !== "") tw.dailyHours = [form.startHour, form.endHour];
  if (Object.keys(tw).length) rules.timeWindow = tw;
  const allow = countriesOf(form.countries);
  if (allow.length) rules.region = { allow };
  if (form.segments.length) rules.audience = { segments: [...form.segments] };
  const freq: NonNullable<CampaignRules["frequency"]> = {};
  if (form.perPerson) freq.perPerson = form.perPerson;
  if (form.perDay) freq.perDay = form.perDay;
  if (Object.keys(freq).length) rules.frequency = freq;
  return form.inventory ? { rules, inventoryTotal: form.inventory } : { rules };
}

/** A stored campaign's rules in the editor (no inventory: it is set on creation only). */
export function rulesFromCampaign(c: Pick<Campaign, "rules">): RulesForm {
  const r = c.rules ?? {};
  const hours = r.timeWindow?.dailyHours;
  const cap = (v: unknown): number | "" => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : "");
  return {
    start: (r.timeWindow?.start ?? "").slice(0, 10),
    end: (r.timeWindow?.end ?? "").slice(0, 10),
    startHour: Array.isArray(hours) && typeof hours[0] === "number" ? hours[0] : "",
    endHour: Array.isArray(hours) && typeof hours[1] === "number" ? hours[1] : "",
    countries: (r.region?.allow ?? []).join(", "),
    segments: [...(r.audience?.segments ?? [])],
    perPerson: cap(r.frequency?.perPerson),
    perDay: cap(r.frequency?.perDay),
    inventory: "",
  };
}

/** What stops a save, in the words the page shows; null when it may be saved. */
export function campaignProblem(reward: Reward, form: RulesForm): string | null {
  if (reward.kind === "coupon" && reward.discountType === "percent" && reward.value > 100)
    return "折扣力度不能超过 100%";
  if (reward.kind === "cashback" && reward.mode === "percent" && reward.value > 100) return "返现比例不能超过 100%";
  if ((reward.kind === "coupon" || reward.kind === "cashback") && reward.value < 0) return "奖励金额不能为负数";
  if (form.start && form.end && form.start > form.end) return "开始日期不能晚于结束日期";
  if (form.startHour !== "" && (form.startHour < 0 || form.startHour > 23)) return "每日起(时)应在 0–23 之间";
  if (form.endHour !== "" && (form.endHour < 0 || form.endHour > 24)) return "每日止(时)应在 0–24 之间";
  if (form.startHour !== "" && form.endHour !== "" && form.startHour >= form.endHour)
    return "每日起(时)必须早于每日止(时)";
  return null;
}

/** The row's one-click action by status. */
export function primaryAction(status: string): "activate" | "approve" | "pause" | null {
  if (status === "draft" || status === "paused") return "activate";
  if (status === "pending_approval") return "approve";
  if (status === "active") return "pause";
  return null;
}

export const canEdit = (status: string) => status === "draft" || status === "paused";
export const canEnd = (status: string) => status !== "ended" && status !== "draft";
export const canDelete = (status: string) => status === "draft";

export function campaignCounts(list: readonly Campaign[]) {
  const n = (s: string) => list.filter((c) => c.status === s).length;
  return { draft: n("draft"), active: n("active"), pending: n("pending_approval"), ended: n("ended") };
}

export const categoryOf = (pb: Playbook) => (pb.category && pb.category.trim() ? pb.category : "未分类");

/** Categories in first-seen order with their counts. */
export function playbookCategories(list: readonly Playbook[]): Array<{ name: string; count: number }> {
  const out: Array<{ name: string; count: number }> = [];
  for (const pb of list) {
    const name = categoryOf(pb);
    const hit = out.find((c) => c.name === name);
    if (hit) hit.count++;
    else out.push({ name, count: 1 });
  }
  return out;
}

const isNumberType = (p: PlaybookParam) => p.type === "number";

/** Whether a required parameter is still missing. */
export function paramMissing(p: PlaybookParam, raw: string | undefined): boolean {
  if (!p.required) return false;
  const text = (raw ?? "").trim();
  return isNumberType(p) ? text === "" || !Number.isFinite(Number(text)) : text === "";
}

/** The typed parameters as the request carries them (texts as the inputs hold them). */
export function playbookParams(
  params: readonly PlaybookParam[],
  values: Record<string, string | undefined>,
): Record<string, PlaybookParamValue> {
  const out: Record<string, PlaybookParamValue> = {};
  for (const p of params) {
    const raw = values[p.key] ?? "";
    const text = raw.trim();
    if (isNumberType(p)) {
      const n = Number(text);
      if (text !== "" && Number.isFinite(n)) out[p.key] = n;
      else if (p.required) out[p.key] = 0;
    } else if (p.type === "string[]") {
      const items = raw
        .split(",")
        .map((s) => s.trim())
        .filter(Boolean);
      if (items.length || p.required) out[p.key] = items;
    } else if (text !== "" || p.required) {
      out[p.key] = text;
    }
  }
  return out;
}

export const paramsBlocked = (params: readonly PlaybookParam[], values: Record<string, string | undefined>) =>
  params.some((p) => paramMissing(p, values[p.key]));
