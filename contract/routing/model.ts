// The rule model shared by the routing and gate pages and the simulator's
// judging core: purposes and their outcome kinds, operators, the dimension
// catalogue and the operators each value type offers.

export type Purpose = "scan_routing" | "access_gate" | "redemption";

export const PURPOSES: Record<Purpose, { label: string; kinds: readonly string[] }> = {
  scan_routing: { label: "扫码分流", kinds: ["experience", "redirect", "campaign", "ai_decide"] },
  access_gate: { label: "准入门禁", kinds: ["allow", "deny", "challenge"] },
  redemption: { label: "兑换策略", kinds: ["catalog_item", "price_override", "deny", "challenge", "allow"] },
};

export const isPurpose = (p: unknown): p is Purpose => typeof p === "string" && Object.hasOwn(PURPOSES, p);

export interface Outcome {
  kind?: string;
  ref?: string;
  url?: string;
  reason?: string;
  itemId?: string;
  costPoints?: number;
}

export const OUTCOME_KINDS: Record<string, string> = {
  experience: "展示落地体验",
  redirect: "跳转外链",
  deny: "拒绝/拦截",
  challenge: "验证挑战",
  allow: "放行",
  campaign: "进入营销活动",
  catalog_item: "指定兑换品",
  price_override: "积分改价",
  ai_decide: "AI 实时决策",
};

export type ConditionValue = string | number | boolean | null | Array<string | number | boolean | null>;

export interface Condition {
  dim: string;
  op: string;
  value?: ConditionValue;
}

export interface RolloutSplit {
  weight: number;
  outcome: Outcome;
}

export interface Rule {
  id: string;
  desc?: string;
  match: "all" | "any";
  conditions: Condition[];
  outcome?: Outcome;
  rollout?: { salt: string; splits: RolloutSplit[] };
}

export const OPERATORS: Record<string, string> = {
  eq: "等于",
  ne: "不等于",
  in: "在列表中",
  not_in: "不在列表中",
  gt: "大于",
  gte: "大于等于",
  lt: "小于",
  lte: "小于等于",
  between: "介于",
  exists: "存在",
  not_exists: "不存在",
  cidr: "在 CIDR 段",
  not_cidr: "不在 CIDR 段",
  contains: "含关键词",
  not_contains: "不含关键词",
};

export type ValueType = "enum" | "text" | "bool" | "number";
export type OptionColor = "success" | "primary" | "warning" | "danger";

export interface DimOption {
  value: string;
  label: string;
  color?: OptionColor;
}

export interface Dimension {
  key: string;
  label: string;
  group: string;
  type: ValueType;
  options?: DimOption[];
}

export const DIM_GROUPS = ["地域", "设备", "时间", "验真/风险", "访客", "网络"] as const;

const opts = (pairs: Array<[string, string, OptionColor?]>): DimOption[] =>
  pairs.map(([value, label, color]) => (color ? { value, label, color } : { value, label }));

export const DIMENSIONS: readonly Dimension[] = [
  {
    key: "geo.country",
    label: "国家/地区",
    group: "地域",
    type: "enum",
    options: opts([
      ["US", "美国 US"],
      ["CA", "加拿大 CA"],
      ["MX", "墨西哥 MX"],
      ["GB", "英国 GB"],
      ["DE", "德国 DE"],
      ["FR", "法国 FR"],
      ["JP", "日本 JP"],
      ["AU", "澳大利亚 AU"],
      ["CN", "中国 CN"],
    ]),
  },
  { key: "geo.region", label: "省/州", group: "地域", type: "text" },
  {
    key: "lang",
    label: "浏览器语言",
    group: "地域",
    type: "enum",
    options: opts([
      ["en", "英语"],
      ["zh", "中文"],
      ["es", "西班牙语"],
      ["de", "德语"],
      ["fr", "法语"],
      ["ja", "日语"],
      ["pt", "葡萄牙语"],
      ["it", "意大利语"],
    ]),
  },
  {
    key: "device.type",
    label: "设备类型",
    group: "设备",
    type: "enum",
    options: opts([
      ["mobile", "手机"],
      ["desktop", "桌面"],
      ["tablet", "平板"],
    ]),
  },
  {
    key: "device.os",
    label: "操作系统",
    group: "设备",
    type: "enum",
    options: opts([
      ["ios", "iOS"],
      ["android", "Android"],
      ["windows", "Windows"],
      ["macos", "macOS"],
      ["other", "其他"],
    ]),
  },
  { key: "device.browser", label: "浏览器", group: "设备", type: "text" },
  { key: "device.isWechat", label: "是否微信内", group: "设备", type: "bool" },
  { key: "time.hourOfDay", label: "当日小时(0-23)", group: "时间", type: "number" },
  {
    key: "time.dayOfWeek",
    label: "星期",
    group: "时间",
    type: "enum",
    options: opts([
      ["0", "周日"],
      ["1", "周一"],
      ["2", "周二"],
      ["3", "周三"],
      ["4", "周四"],
      ["5", "周五"],
      ["6", "周六"],
    ]),
  },
  {
    key: "verify.verdict",
    label: "验真结果",
    group: "验真/风险",
    type: "enum",
    options: opts([
      ["genuine", "正品", "success"],
      ["already_active", "已激活", "primary"],
      ["suspicious", "疑似", "warning"],
      ["invalid", "无效", "danger"],
    ]),
  },
  {
    key: "risk.tier",
    label: "风险等级",
    group: "验真/风险",
    type: "enum",
    options: opts([
      ["low", "低", "success"],
      ["medium", "中", "warning"],
      ["high", "高", "danger"],
    ]),
  },
  { key: "visitor.firstScan", label: "是否首次扫码", group: "访客", type: "bool" },
  { key: "visitor.visitCount", label: "累计访问次数", group: "访客", type: "number" },
  { key: "visitor.segmentHint", label: "分群提示", group: "访客", type: "text" },
  { key: "ip", label: "IP 地址", group: "网络", type: "text" },
];

export const dimension = (key: string): Dimension | undefined => DIMENSIONS.find((d) => d.key === key);

const OPS_BY_TYPE: Record<ValueType, readonly string[]> = {
  bool: ["eq", "ne", "exists"],
  number: ["eq", "ne", "gt", "gte", "lt", "lte", "between", "exists"],
  enum: ["eq", "ne", "in", "not_in", "exists"],
  text: ["eq", "ne", "in", "not_in", "exists"],
};

/** The operators the editor offers for a dimension (a dimension outside the catalogue: eq, ne). */
export function operatorsFor(dimKey: string): readonly string[] {
  const d = dimension(dimKey);
  return d ? OPS_BY_TYPE[d.type] : ["eq", "ne"];
}

/** "未设置动作", or the kind's label followed by " · " and the first of ref, url, itemId. */
export function outcomeSummary(o: Outcome | undefined | null): string {
  if (!o || !o.kind) return "未设置动作";
  const label = OUTCOME_KINDS[o.kind] ?? o.kind;
  const detail = o.ref || o.url || o.itemId;
  return detail ? `${label} · ${detail}` : label;
}
