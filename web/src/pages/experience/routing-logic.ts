// Pure logic of the routing page: new rules and samples, condition edits that
// keep operators coupled to the dimension's type, the save body and the
// simulation contexts.
import {
  dimension,
  operatorsFor,
  OUTCOME_KINDS,
  PURPOSES,
  type Condition,
  type Outcome,
  type Purpose,
  type Rule,
} from "@contract/routing/model.ts";
import type { RulesetWrite, SimulationContext } from "@contract/routing.ts";

export { outcomeSummary, operatorsFor } from "@contract/routing/model.ts";

let counter = 0;
/** "r_" + the time in base 36 + "_" + a per-page counter in base 36. */
export function newRuleId(now = Date.now()): string {
  counter += 1;
  return `r_${now.toString(36)}_${counter.toString(36)}`;
}

export const newRule = (id = newRuleId()): Rule => ({
  id,
  desc: "",
  match: "all",
  conditions: [],
  outcome: { kind: "experience" },
});

export const newCondition = (): Condition => ({ dim: "geo.country", op: "eq" });

/** A new dimension keeps the operator when its type allows it, else takes the type's first; the value is cleared. */
export function changeDimension(c: Condition, dim: string): Condition {
  const ops = operatorsFor(dim);
  return { dim, op: ops.includes(c.op) ? c.op : ops[0]! };
}

export const changeOperator = (c: Condition, op: string): Condition => ({ dim: c.dim, op });

export function moveRule(rules: Rule[], index: number, delta: -1 | 1): Rule[] {
  const to = index + delta;
  if (to < 0 || to >= rules.length) return rules;
  const next = [...rules];
  [next[index], next[to]] = [next[to]!, next[index]!];
  return next;
}

export function ruleSubtitle(rule: Rule, summary: string): string {
  const k = rule.conditions.length;
  const head = k === 0 ? "无条件(全部命中)" : `${k} 个条件 · ${rule.match === "any" ? "任一满足" : "全部满足"}`;
  return `${head} → ${summary}`;
}

export const purposeLabel = (p: string) => (p in PURPOSES ? PURPOSES[p as Purpose].label : p);
export const kindsOf = (p: string): readonly string[] => (p in PURPOSES ? PURPOSES[p as Purpose].kinds : []);
export const kindLabel = (k: string) => OUTCOME_KINDS[k] ?? k;

export type ChipTone = "success" | "danger" | "warning" | "primary" | "default";
export function outcomeTone(kind: string | undefined): ChipTone {
  if (kind === "experience" || kind === "allow") return "success";
  if (kind === "deny") return "danger";
  if (kind === "challenge") return "warning";
  if (kind === "redirect" || kind === "campaign") return "primary";
  return "default";
}

export const STATUS_CHIP: Record<string, { label: string; color: ChipTone }> = {
  draft: { label: "草稿", color: "warning" },
  published: { label: "已发布", color: "success" },
  archived: { label: "已归档", color: "default" },
};

export interface Builder {
  name: string;
  purpose: string;
  rules: Rule[];
  fallback: Outcome;
}

export const initialBuilder = (): Builder => ({
  name: "美国新客分流",
  purpose: "scan_routing",
  rules: [newRule()],
  fallback: { kind: "experience" },
});

export function saveBody(b: Builder): RulesetWrite {
  return { name: b.name.trim(), purpose: b.purpose, rules: b.rules, default: b.fallback };
}

export interface SampleRow {
  dim: string;
  value: string;
}
export interface Sample {
  bucketKey: string;
  rows: SampleRow[];
}

export const newSample = (position: number): Sample => ({
  bucketKey: `sample_${position}`,
  rows: [{ dim: "geo.country", value: "US" }],
});

/** Values typed as text become the dimension's type; rows without a dimension are skipped; a blank key is "k". */
export function toContext(s: Sample): SimulationContext {
  const dims: Record<string, unknown> = {};
  for (const row of s.rows) {
    if (!row.dim) continue;
    const type = dimension(row.dim)?.type;
    dims[row.dim] = type === "bool" ? row.value === "true" : type === "number" ? Number(row.value) : row.value;
  }
  return { dims, bucketKey: s.bucketKey.trim() || "k" };
}

/** A number field's text as a value: blank is no value, never 0. */
export function numberValue(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number(text);
  return Number.isFinite(n) ? n : undefined;
}
