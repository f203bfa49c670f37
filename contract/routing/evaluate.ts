// The judging core: a visitor's dimensions against a rule set. Rules are tried
// top to bottom; the first whose conditions hold decides (its outcome, or one
// split of its rollout by weight); none: the fallback.
import type { Condition, Outcome, Rule } from "./model.ts";
import { parseIpv4, parseRange } from "./ip.ts";

export type Dims = Record<string, unknown>;

export interface Decision {
  matchedRuleId?: string;
  outcome: Outcome;
}

const present = (v: unknown) => v !== undefined && v !== null && v !== "";
const asList = (v: unknown): unknown[] => (Array.isArray(v) ? v : [v]);

function same(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a === "number" || typeof b === "number") {
    const x = Number(a);
    const y = Number(b);
    return typeof a !== "boolean" && typeof b !== "boolean" && Number.isFinite(x) && Number.isFinite(y) && x === y;
  }
  return String(a) === String(b);
}

const num = (v: unknown) => (typeof v === "number" ? v : typeof v === "string" && v.trim() ? Number(v) : NaN);

function inCidr(ip: unknown, value: unknown): boolean {
  const n = typeof ip === "string" ? parseIpv4(ip) : undefined;
  if (n === undefined) return false;
  return asList(value).some((r) => {
    const range = typeof r === "string" ? parseRange(r) : undefined;
    return range !== undefined && n >= range.start && n <= range.end;
  });
}

function containsAny(text: unknown, value: unknown): boolean {
  if (!present(text)) return false;
  const hay = String(text).toLowerCase();
  return asList(value).some((k) => present(k) && hay.includes(String(k).toLowerCase()));
}

/**
 * Whether a condition holds. A missing dimension fails every positive test, so
 * its negation (ne, not_in, not_cidr, not_contains, not_exists) holds: an
 * allow-list written as "not in" fails closed on an unknown visitor.
 */
export function conditionHolds(c: Condition, dims: Dims): boolean {
  const v = dims[c.dim];
  switch (c.op) {
    case "eq":
      return present(v) && same(v, c.value);
    case "ne":
      return !(present(v) && same(v, c.value));
    case "in":
      return present(v) && asList(c.value).some((x) => same(v, x));
    case "not_in":
      return !(present(v) && asList(c.value).some((x) => same(v, x)));
    case "gt":
    case "gte":
    case "lt":
    case "lte": {
      const x = num(v);
      const y = num(c.value);
      if (!present(v) || !Number.isFinite(x) || !Number.isFinite(y)) return false;
      return c.op === "gt" ? x > y : c.op === "gte" ? x >= y : c.op === "lt" ? x < y : x <= y;
    }
    case "between": {
      const x = num(v);
      if (!present(v) || !Number.isFinite(x) || !Array.isArray(c.value)) return false;
      const [lo, hi] = c.value;
      return (lo === null || lo === undefined || x >= num(lo)) && (hi === null || hi === undefined || x <= num(hi));
    }
    case "exists":
      return present(v);
    case "not_exists":
      return !present(v);
    case "cidr":
      return inCidr(v, c.value);
    case "not_cidr":
      return !inCidr(v, c.value);
    case "contains":
      return containsAny(v, c.value);
    case "not_contains":
      return !containsAny(v, c.value);
    default:
      return false;
  }
}

export function ruleMatches(rule: Rule, dims: Dims): boolean {
  const conditions = rule.conditions ?? [];
  if (conditions.length === 0) return true;
  return rule.match === "any"
    ? conditions.some((c) => conditionHolds(c, dims))
    : conditions.every((c) => conditionHolds(c, dims));
}

/** 32-bit FNV-1a over UTF-16 code units. */
function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

/** The split a bucket key falls into: the same key always gets the same split. */
export function pickSplit(rollout: NonNullable<Rule["rollout"]>, bucketKey: string): Outcome {
  const splits = rollout.splits.filter((s) => s.weight > 0);
  const total = splits.reduce((n, s) => n + s.weight, 0);
  if (!splits.length || total <= 0) return {};
  const point = (fnv1a(`${rollout.salt}:${bucketKey}`) / 2 ** 32) * total;
  let run = 0;
  for (const s of splits) {
    run += s.weight;
    if (point < run) return s.outcome;
  }
  return splits[splits.length - 1]!.outcome;
}

export function evaluate(set: { rules: readonly Rule[]; default: Outcome }, dims: Dims, bucketKey = "k"): Decision {
  for (const rule of set.rules) {
    if (!ruleMatches(rule, dims)) continue;
    const outcome = rule.rollout ? pickSplit(rule.rollout, bucketKey) : (rule.outcome ?? {});
    return { matchedRuleId: rule.id, outcome };
  }
  return { outcome: set.default };
}
