// The segment rule editor: operators, the editor's draft and its request,
// condition value coercion and the rule summary.
import type { AttrCondition, ConditionValue, SegmentRules } from "@/api/audienceSegments";

export const OPERATORS = [
  { key: "eq", label: "等于", symbol: "=" },
  { key: "ne", label: "不等于", symbol: "≠" },
  { key: "gt", label: "大于", symbol: ">" },
  { key: "gte", label: "大于等于", symbol: "≥" },
  { key: "lt", label: "小于", symbol: "<" },
  { key: "lte", label: "小于等于", symbol: "≤" },
  { key: "in", label: "属于(多值)", symbol: "∈" },
  { key: "contains", label: "数组包含", symbol: "⊇" },
  { key: "exists", label: "字段存在", symbol: "存在" },
] as const;

export type Op = (typeof OPERATORS)[number]["key"];

export const QUICK_TAGS = ["R5", "R4", "F5", "F4", "M5", "M4", "vip", "at_risk"];

export interface ConditionDraft {
  path: string;
  op: Op;
  value: string;
}

export interface RuleDraft {
  all: string[];
  any: string[];
  none: string[];
  conds: ConditionDraft[];
}

export const EMPTY_DRAFT: RuleDraft = { all: [], any: [], none: [], conds: [] };

const NUMERIC = /^-?\d+(\.\d+)?$/;

/** A condition's text as the value the request carries (undefined: no value). */
export function coerceValue(op: string, text: string): ConditionValue | undefined {
  const t = text.trim();
  switch (op) {
    case "exists":
      return undefined;
    case "in":
      return t
        .split(",")
        .map((s) => s.trim())
        .filter(Boolean)
        .map((s) => (NUMERIC.test(s) ? Number(s) : s));
    case "gt":
    case "gte":
    case "lt":
    case "lte":
      return t === "" || !Number.isFinite(Number(t)) ? undefined : Number(t);
    default:
      return NUMERIC.test(t) ? Number(t) : t;
  }
}

const cleanTags = (list: readonly string[]) => list.map((t) => t.trim()).filter(Boolean);

/** The editor's draft as request rules; undefined when nothing is left. */
export function rulesToRequest(d: RuleDraft): SegmentRules | undefined {
  const rules: SegmentRules = {};
  const tags: NonNullable<SegmentRules["tags"]> = {};
  for (const key of ["all", "any", "none"] as const) {
    const list = cleanTags(d[key]);
    if (list.length) tags[key] = list;
  }
  if (Object.keys(tags).length) rules.tags = tags;
  const attrs: AttrCondition[] = [];
  for (const c of d.conds) {
    const path = c.path.trim();
    if (!path) continue;
    const value = coerceValue(c.op, c.value);
    attrs.push(value === undefined ? { path, op: c.op } : { path, op: c.op, value });
  }
  if (attrs.length) rules.attrs = attrs;
  return Object.keys(rules).length ? rules : undefined;
}

const valueText = (v: unknown) => (Array.isArray(v) ? v.join(", ") : v === undefined || v === null ? "" : String(v));

/** A stored segment's rules back in the editor. */
export function draftFromRules(rules: SegmentRules | undefined): RuleDraft {
  const known = (op: string): Op => (OPERATORS.some((o) => o.key === op) ? (op as Op) : "eq");
  return {
    all: [...(rules?.tags?.all ?? [])],
    any: [...(rules?.tags?.any ?? [])],
    none: [...(rules?.tags?.none ?? [])],
    conds: (rules?.attrs ?? []).map((c) => ({ path: c.path, op: known(c.op), value: valueText(c.value) })),
  };
}

/** One line describing the rules; "无规则(全体)" when there are none. */
export function ruleSummary(rules: SegmentRules | undefined): string {
  const parts: string[] = [];
  const t = rules?.tags;
  if (t?.all?.length) parts.push(`含全部[${t.all.join("/")}]`);
  if (t?.any?.length) parts.push(`任一含[${t.any.join("/")}]`);
  if (t?.none?.length) parts.push(`排除[${t.none.join("/")}]`);
  for (const c of rules?.attrs ?? []) {
    if (c.op === "exists") {
      parts.push(`${c.path} 存在`);
      continue;
    }
    const symbol = OPERATORS.find((o) => o.key === c.op)?.symbol ?? c.op;
    parts.push(`${c.path}${symbol}${valueText(c.value)}`);
  }
  return parts.length ? parts.join(" · ") : "无规则(全体)";
}
