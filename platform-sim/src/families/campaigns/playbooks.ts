// The playbook library: ready-made recipes that turn a few typed parameters
// into a draft campaign.
import type { CampaignRules } from "../../../../contract/campaigns.ts";
import { fail } from "../../http.ts";
import type { PlaybookRecipe } from "./store.ts";

const list = (v: unknown): string[] => (Array.isArray(v) ? (v as string[]) : []);
const num = (v: unknown, fallback: number): number => (typeof v === "number" ? v : fallback);

function window(params: Record<string, unknown>): CampaignRules | undefined {
  const start = params.start as string | undefined;
  const end = params.end as string | undefined;
  if (!start && !end) return undefined;
  return { timeWindow: { ...(start ? { start } : {}), ...(end ? { end } : {}) } };
}

export const PLAYBOOKS: PlaybookRecipe[] = [
  {
    id: "pb_scan_coupon",
    name: "扫码领满减券",
    description: "消费者扫码即领满减券,适合新品上市拉新。可限定活动日期与投放国家。",
    category: "拉新",
    params: [
      { key: "discount", label: "减免金额", type: "number", required: true },
      { key: "threshold", label: "使用门槛", type: "number" },
      { key: "start", label: "开始日期", type: "date" },
      { key: "end", label: "结束日期", type: "date" },
      { key: "countries", label: "投放国家", type: "string[]" },
    ],
    build: (p) => {
      const countries = list(p.countries).map((c) => c.toUpperCase());
      const rules: CampaignRules = { ...window(p), ...(countries.length ? { region: { allow: countries } } : {}) };
      return {
        name: `扫码领 ${num(p.discount, 0)} 元券`,
        type: "coupon",
        reward: {
          kind: "coupon",
          discountType: "amount_off",
          value: num(p.discount, 0),
          threshold: num(p.threshold, 0),
          currency: "CNY",
        },
        ...(Object.keys(rules).length ? { rules } : {}),
      };
    },
  },
  {
    id: "pb_scan_lottery",
    name: "扫码抽奖",
    description: "每次扫码参与抽奖,按中奖率与奖品权重发奖,适合老品促活。",
    category: "促活",
    params: [
      { key: "winRate", label: "中奖率(0~1)", type: "number", required: true },
      { key: "prizes", label: "奖品", type: "string[]", required: true },
      { key: "perDay", label: "每人每日次数", type: "number" },
    ],
    build: (p) => {
      const prizes = list(p.prizes);
      if (prizes.length === 0) fail(400, "至少填写一个奖品");
      const perDay = num(p.perDay, 0);
      return {
        name: "扫码抽奖",
        type: "lottery",
        reward: { kind: "lottery", winRate: num(p.winRate, 0), prizes: prizes.map((name) => ({ name, weight: 1 })) },
        ...(perDay > 0 ? { rules: { frequency: { perDay } } } : {}),
      };
    },
  },
  {
    id: "pb_repurchase_cashback",
    name: "复购返现",
    description: "第二次扫码购买返现,按比例或固定金额,拉动复购。",
    category: "复购",
    params: [
      { key: "mode", label: "返现方式", type: "enum", required: true, options: ["percent", "fixed"] },
      { key: "value", label: "返现力度", type: "number", required: true },
    ],
    build: (p) => ({
      name: "复购返现",
      type: "cashback",
      reward: {
        kind: "cashback",
        mode: p.mode === "fixed" ? "fixed" : "percent",
        value: num(p.value, 0),
        currency: "CNY",
      },
    }),
  },
  {
    id: "pb_trial_gift",
    name: "新品试用赠品",
    description: "扫码领取试用装赠品,限量发放。",
    category: "拉新",
    params: [
      { key: "giftName", label: "赠品名称", type: "string", required: true },
      { key: "sku", label: "赠品 SKU", type: "string" },
      { key: "inventory", label: "发放总量", type: "number" },
    ],
    build: (p) => {
      const inventory = num(p.inventory, 0);
      return {
        name: `试用赠品:${String(p.giftName)}`,
        type: "gift",
        reward: { kind: "gift", name: String(p.giftName), ...(p.sku ? { sku: String(p.sku) } : {}) },
        ...(inventory > 0 ? { inventoryTotal: inventory } : {}),
      };
    },
  },
  {
    id: "pb_member_day",
    name: "会员日双倍返现",
    description: "会员日当天扫码返现翻倍。",
    category: "",
    params: [],
    build: () => ({
      name: "会员日双倍返现",
      type: "cashback",
      reward: { kind: "cashback", mode: "percent", value: 10, currency: "CNY" },
    }),
  },
];

/** Checks the parameters against the playbook's declaration and gives them typed. */
export function readParams(pb: PlaybookRecipe, raw: unknown): Record<string, unknown> {
  if (raw !== undefined && (raw === null || typeof raw !== "object" || Array.isArray(raw)))
    fail(400, "params 必须是对象");
  const given = (raw ?? {}) as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const param of pb.params ?? []) {
    const v = given[param.key];
    const blank = v === undefined || v === null || v === "" || (Array.isArray(v) && v.length === 0);
    if (blank) {
      if (param.required) fail(400, `缺少参数「${param.label}」`);
      continue;
    }
    switch (param.type) {
      case "number":
        if (typeof v !== "number" || !Number.isFinite(v)) fail(400, `参数「${param.label}」必须是数字`);
        break;
      case "string[]":
        if (!Array.isArray(v) || v.some((x) => typeof x !== "string"))
          fail(400, `参数「${param.label}」必须是文本列表`);
        break;
      case "date":
        if (typeof v !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(v)) fail(400, `参数「${param.label}」必须是日期`);
        break;
      default:
        if (typeof v !== "string") fail(400, `参数「${param.label}」必须是文本`);
        if (param.options && !param.options.includes(v)) fail(400, `参数「${param.label}」取值无效`);
    }
    out[param.key] = v;
  }
  return out;
}

export function publicPlaybook({ build: _b, ...pb }: PlaybookRecipe) {
  return structuredClone(pb);
}
