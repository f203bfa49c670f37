// Rule sets of each enterprise: the routing page's scan-routing and redemption
// sets, and the access gate's generated set. Publishing snapshots the rules
// (what the scan edge judges by until the next publish); archiving withdraws
// the snapshot for good.
import type { Outcome, Rule, Ruleset } from "../../../../contract/routing.ts";
import { destinationAllowed } from "../../../../contract/experience/index.ts";
import { validateRuleset, refusalText } from "../../../../contract/routing/validate.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { ensureExperiences, experiencesOf } from "../experiences/store.ts";
import { allowlistDomains } from "../integrations/store.ts";
import { seedDemoRulesets } from "./seed.ts";

export interface RulesetRecord extends Ruleset {
  createdAt: string;
  updatedAt: string;
  publishedAt?: string;
  /** The rules as last published: what scans are judged by. */
  published?: { rules: Rule[]; default: Outcome; version: number };
}

export interface OrgRouting {
  rulesets: RulesetRecord[];
}

export const routing = enterpriseState<OrgRouting>("routing", {
  empty: () => ({ rulesets: [] }),
  seed: (s, ctx) => ({ orgs: { [SEED_IDS.demoOrg]: seedDemoRulesets(s, ctx) } }),
  after: [{ register: ensureExperiences }],
});

export const routingOf = (ctx: SimContext, orgId: string) => routing.of(ctx, orgId);

export function publicRuleset(r: RulesetRecord): Ruleset {
  const { published, createdAt: _c, publishedAt: _p, ...wire } = r;
  return published ? { ...wire, publishedVersion: published.version } : wire;
}

export function requireRuleset(org: OrgRouting, id: string): RulesetRecord {
  const r = org.rulesets.find((x) => x.id === id);
  if (!r) fail(404, `规则集 ${id} 不存在`);
  return r;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const MAX_RULES = 200;
const MAX_BYTES = 256 * 1024;

function cleanOutcome(v: unknown): Outcome {
  const o = isRecord(v) ? v : {};
  const out: Outcome = {};
  for (const key of ["kind", "ref", "url", "reason", "itemId"] as const)
    if (typeof o[key] === "string" && o[key] !== "") out[key] = (o[key] as string).trim();
  if (typeof o.costPoints === "number") out.costPoints = o.costPoints;
  return out;
}

function cleanRule(v: unknown): Rule {
  const r = v as Record<string, unknown>;
  const rule: Rule = {
    id: String(r.id),
    match: r.match as Rule["match"],
    conditions: (r.conditions as Array<Record<string, unknown>>).map((c) => ({
      dim: String(c.dim),
      op: String(c.op),
      ...(c.value !== undefined ? { value: c.value as never } : {}),
    })),
  };
  if (typeof r.desc === "string") rule.desc = r.desc.slice(0, 200);
  if (isRecord(r.rollout)) {
    const ro = r.rollout;
    rule.rollout = {
      salt: String(ro.salt),
      splits: (ro.splits as Array<Record<string, unknown>>).map((s) => ({
        weight: s.weight as number,
        outcome: cleanOutcome(s.outcome),
      })),
    };
  } else rule.outcome = cleanOutcome(r.outcome);
  return rule;
}

export function outcomesOf(set: { rules: readonly Rule[]; default: Outcome }): Outcome[] {
  const out: Outcome[] = [set.default];
  for (const r of set.rules) {
    if (r.rollout) out.push(...r.rollout.splits.map((s) => s.outcome));
    else if (r.outcome) out.push(r.outcome);
  }
  return out;
}

/** A redirect must stay inside the enterprise's destination allowlist: no open redirect through a code. */
export function checkDestinations(ctx: SimContext, orgId: string, outcomes: readonly Outcome[]): void {
  const allow = allowlistDomains(ctx, orgId);
  for (const o of outcomes)
    if (o.url !== undefined && !destinationAllowed(o.url, allow))
      fail(400, `跳转地址 ${o.url} 不在企业目的地白名单内,请先在白名单中添加该域名`);
}

/** A body as the page saves it: validated with the same messages the page shows. */
export function readRulesetBody(body: Record<string, unknown>): { rules: Rule[]; default: Outcome } {
  if (JSON.stringify(body).length > MAX_BYTES) fail(413, "规则集过大");
  const problems = validateRuleset(body);
  if (problems.length) fail(400, refusalText(problems));
  const rules = body.rules as unknown[];
  if (rules.length > MAX_RULES) fail(400, `规则最多 ${MAX_RULES} 条`);
  return { rules: rules.map(cleanRule), default: cleanOutcome(body.default) };
}

/** Publish-time checks: destinations, and experiences that exist in this enterprise. */
export function checkPublishable(ctx: SimContext, orgId: string, set: { rules: Rule[]; default: Outcome }): void {
  const outcomes = outcomesOf(set);
  checkDestinations(ctx, orgId, outcomes);
  const exps = experiencesOf(ctx, orgId).experiences;
  for (const o of outcomes)
    if (o.kind === "experience" && !exps.some((e) => e.id === o.ref)) fail(400, `落地体验 ${o.ref} 不存在`);
}

export function publish(ctx: SimContext, r: RulesetRecord): void {
  r.status = "published";
  r.publishedAt = r.updatedAt = ctx.nowIso();
  r.published = { rules: structuredClone(r.rules), default: structuredClone(r.defaultOutcome), version: r.version };
}

/** The live set of a purpose: the one published last. */
export function liveRuleset(ctx: SimContext, orgId: string, purpose: string): RulesetRecord | undefined {
  return routingOf(ctx, orgId)
    .rulesets.filter((r) => r.purpose === purpose && r.status === "published" && r.published)
    .sort((a, b) => (b.publishedAt ?? "").localeCompare(a.publishedAt ?? ""))[0];
}
