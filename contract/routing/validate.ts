// Rule set validation, run by the page before every save and by the platform
// on every save: the messages, in the order they are produced.
import { dimension, isPurpose, OPERATORS, OUTCOME_KINDS, PURPOSES, type Purpose } from "./model.ts";
import { isRange } from "./ip.ts";

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const filled = (v: unknown) => typeof v === "string" && v.trim() !== "";
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

const NEEDS_REF = new Set(["experience", "campaign", "catalog_item"]);

function checkOutcome(out: string[], value: unknown, path: string, purpose: Purpose | undefined): void {
  const o = isRecord(value) ? value : {};
  if (!filled(o.kind)) {
    out.push(`${path}:outcome 缺 kind`);
    return;
  }
  const kind = o.kind as string;
  if (purpose && !PURPOSES[purpose].kinds.includes(kind)) {
    out.push(`${path}:outcome.kind=${kind} 不属于 purpose=${purpose} 的允许子集`);
    return;
  }
  // An outcome must carry what it points at, or the edge has nowhere to send the visitor.
  const label = OUTCOME_KINDS[kind] ?? kind;
  if (NEEDS_REF.has(kind) && !filled(o.ref)) out.push(`${path}:outcome.ref 必填(${label})`);
  if (kind === "redirect" && !filled(o.url)) out.push(`${path}:outcome.url 必填(${label})`);
  if (kind === "price_override") {
    if (!filled(o.itemId)) out.push(`${path}:outcome.itemId 必填(${label})`);
    if (!finite(o.costPoints)) out.push(`${path}:outcome.costPoints 必须为数字`);
  }
}

function checkValue(out: string[], c: Record<string, unknown>, at: string): void {
  const op = c.op as string;
  const v = c.value;
  if (op === "exists" || op === "not_exists") return;
  const numeric = dimension(String(c.dim))?.type === "number";
  if (op === "between") {
    const pair = Array.isArray(v) && v.length === 2 ? v : undefined;
    const sides = pair?.filter((x) => x !== null && x !== undefined) ?? [];
    if (!pair || sides.length === 0 || !sides.every(finite)) out.push(`${at}:between 需要 [最小, 最大] 数值`);
    else if (finite(pair[0]) && finite(pair[1]) && pair[0] > pair[1]) out.push(`${at}:between 最小值大于最大值`);
    return;
  }
  if (op === "in" || op === "not_in") {
    if (!Array.isArray(v) || v.length === 0) out.push(`${at}:${op} 需要至少一个取值`);
    return;
  }
  if (op === "cidr" || op === "not_cidr") {
    const list = Array.isArray(v) ? v : [v];
    const bad = list.find((x) => typeof x !== "string" || !isRange(x));
    if (list.length === 0 || bad !== undefined) out.push(`${at}:非法 CIDR ${String(bad ?? "")}`);
    return;
  }
  if (op === "gt" || op === "gte" || op === "lt" || op === "lte" || numeric) {
    // A blank number field is no value, never 0.
    if (!finite(v)) out.push(`${at}:${op} 需要数值`);
    return;
  }
  if (v === undefined || v === null || (typeof v === "string" && v.trim() === "") || (Array.isArray(v) && !v.length))
    out.push(`${at}:${op} 缺取值`);
}

/** Every problem of a rule set as saved (`{ purpose, rules, default }`); empty when it is sound. */
export function validateRuleset(value: unknown): string[] {
  const out: string[] = [];
  if (!isRecord(value)) return ["ruleset 必须是对象"];
  const purpose = isPurpose(value.purpose) ? value.purpose : undefined;
  if (!purpose) out.push(`非法 purpose:${String(value.purpose ?? "")}`);
  const fallback = value.default;
  const hasFallback = isRecord(fallback) && filled(fallback.kind);
  if (!hasFallback) out.push("default 兜底动作必填(《22》§4)");
  else checkOutcome(out, fallback, "default", purpose);

  if (!Array.isArray(value.rules)) {
    out.push("rules 必须是数组");
    return out;
  }
  value.rules.forEach((raw, i) => {
    const path = `rules[${i}]`;
    const r = isRecord(raw) ? raw : {};
    if (!filled(r.id)) out.push(`${path}:缺 id`);
    if (r.match !== "all" && r.match !== "any") out.push(`${path}:match 必须是 all|any`);
    if (!Array.isArray(r.conditions)) out.push(`${path}:conditions 必须是数组`);
    else
      r.conditions.forEach((rawC, c) => {
        const at = `${path}.conditions[${c}]`;
        const cond = isRecord(rawC) ? rawC : {};
        if (!filled(cond.dim)) out.push(`${at}:缺 dim`);
        if (typeof cond.op !== "string" || !Object.hasOwn(OPERATORS, cond.op))
          out.push(`${at}:未知 op=${String(cond.op)}`);
        else if (filled(cond.dim)) checkValue(out, cond, at);
      });
    if (r.rollout !== undefined && r.rollout !== null) {
      const ro = isRecord(r.rollout) ? r.rollout : {};
      if (!filled(ro.salt)) out.push(`${path}.rollout:缺 salt`);
      if (!Array.isArray(ro.splits) || ro.splits.length === 0) out.push(`${path}.rollout:splits 不能为空`);
      else
        ro.splits.forEach((rawS, c) => {
          const s = isRecord(rawS) ? rawS : {};
          if (!finite(s.weight) || s.weight <= 0) out.push(`${path}.rollout.splits[${c}]:weight 必须为正数`);
          checkOutcome(out, s.outcome, `${path}.rollout.splits[${c}]`, purpose);
        });
    } else if (r.outcome !== undefined && r.outcome !== null) checkOutcome(out, r.outcome, path, purpose);
    else out.push(`${path}:必须有 outcome 或 rollout`);
  });
  return out;
}

/** The save refusal text: "请先修正:" and the messages joined by ";". */
export const refusalText = (messages: readonly string[]) => `请先修正:${messages.join(";")}`;
