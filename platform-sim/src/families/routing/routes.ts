// Routing rule sets: list, create, update, simulate, publish, archive.
//
//   GET  /quorin/routing                  every purpose (the gate's set too)
//   POST /quorin/routing                  { name, purpose, rules, default } → the set (201)
//   PUT  /quorin/routing/{id}             same → the set
//   POST /quorin/routing/{id}/simulate    { contexts: [{ dims, bucketKey }] } → results
//   POST /quorin/routing/{id}/publish     → the set
//   POST /quorin/routing/{id}/archive     → the set
//
// The gate's set (purpose access_gate) is generated from the gate policy: it is
// edited on the gate page only, and publishing or archiving it here needs the
// gate's own rights.
import type { Context, MiddlewareHandler } from "hono";
import type { SimulationResult } from "../../../../contract/routing.ts";
import { evaluate } from "../../../../contract/routing/evaluate.ts";
import { authOf, requireScope, type AuthEnv } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import {
  checkDestinations,
  checkPublishable,
  outcomesOf,
  publicRuleset,
  publish,
  readRulesetBody,
  requireRuleset,
  routing,
  routingOf,
  type RulesetRecord,
} from "./store.ts";

export const SCOPES = {
  read: "quorin:routing:read",
  create: "quorin:routing:create",
  configure: "quorin:routing:configure",
  manage: "quorin:routing:manage",
  gateConfigure: "quorin:accesscontrol:configure",
  gateManage: "quorin:accesscontrol:manage",
  gateRead: "quorin:accesscontrol:read",
} as const;

const GATE_ONLY = "准入门禁规则集由门禁策略生成,请在「准入门禁」页修改";
const MAX_CONTEXTS = 100;

export function register(api: SimApp, ctx: SimContext): void {
  routing.register(ctx);
  const org = (c: Context) => routingOf(ctx, authOf(c).orgId);
  const target = (c: Context) => requireRuleset(org(c), c.req.param("id") ?? "");

  /** The set's own rights: the gate's set needs the gate's scope, the others the routing scope. */
  const rights =
    (routingScopes: string[], gateScopes: string[]): MiddlewareHandler<AuthEnv> =>
    async (c, next) => {
      const r = org(c).rulesets.find((x) => x.id === c.req.param("id"));
      return requireScope(...(r?.purpose === "access_gate" ? gateScopes : routingScopes))(c, next);
    };

  const readWrite = async (c: Context) => {
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 100 });
    const set = readRulesetBody(body);
    if (body.purpose === "access_gate") fail(400, GATE_ONLY);
    checkDestinations(ctx, authOf(c).orgId, outcomesOf(set));
    return { name, purpose: body.purpose as string, ...set };
  };

  api.get("/quorin/routing", (c) => c.json(org(c).rulesets.map(publicRuleset)));

  api.post("/quorin/routing", requireScope(SCOPES.create, SCOPES.configure), async (c) => {
    const w = await readWrite(c);
    const at = ctx.nowIso();
    const record: RulesetRecord = {
      id: ctx.store.nextId("rs"),
      name: w.name,
      purpose: w.purpose,
      rules: w.rules,
      defaultOutcome: w.default,
      status: "draft",
      version: 1,
      createdAt: at,
      updatedAt: at,
    };
    org(c).rulesets.push(record);
    return c.json(publicRuleset(record), 201);
  });

  api.put("/quorin/routing/:id", rights([SCOPES.configure], [SCOPES.gateConfigure]), async (c) => {
    const r = target(c);
    if (r.purpose === "access_gate") fail(409, GATE_ONLY);
    if (r.status === "archived") fail(409, "规则集已归档,不能修改;如需恢复分流请新建规则集");
    const w = await readWrite(c);
    // Saved in place: a published set keeps serving its last published rules until the next publish.
    Object.assign(r, { name: w.name, purpose: w.purpose, rules: w.rules, defaultOutcome: w.default });
    r.version += 1;
    r.updatedAt = ctx.nowIso();
    return c.json(publicRuleset(r));
  });

  // A simulation changes nothing, but it is a POST: it still needs a right to read the set.
  api.post(
    "/quorin/routing/:id/simulate",
    rights([SCOPES.read, SCOPES.configure, SCOPES.manage], [SCOPES.gateRead, SCOPES.gateConfigure, SCOPES.gateManage]),
    async (c) => {
      const r = target(c);
      const body = await readJsonObject(c);
      if (!Array.isArray(body.contexts)) fail(400, "contexts 必须是数组");
      if (body.contexts.length > MAX_CONTEXTS) fail(400, `一次最多模拟 ${MAX_CONTEXTS} 个访客`);
      const results: SimulationResult[] = body.contexts.map((raw: unknown, i: number) => {
        const x = (typeof raw === "object" && raw !== null ? raw : {}) as Record<string, unknown>;
        const dims = typeof x.dims === "object" && x.dims !== null && !Array.isArray(x.dims) ? x.dims : undefined;
        if (!dims) fail(400, `contexts[${i}].dims 必须是对象`);
        const bucketKey = typeof x.bucketKey === "string" && x.bucketKey ? x.bucketKey : "k";
        const d = evaluate({ rules: r.rules, default: r.defaultOutcome }, dims as Record<string, unknown>, bucketKey);
        return {
          context: { dims: dims as Record<string, unknown>, bucketKey },
          matchedRuleId: d.matchedRuleId ?? null,
          outcome: d.outcome,
        };
      });
      return c.json(results);
    },
  );

  api.post("/quorin/routing/:id/publish", rights([SCOPES.manage], [SCOPES.gateManage]), (c) => {
    const r = target(c);
    if (r.status === "archived") fail(409, "规则集已归档,不能重新发布;如需恢复分流请新建并发布新规则集");
    checkPublishable(ctx, authOf(c).orgId, { rules: r.rules, default: r.defaultOutcome });
    publish(ctx, r);
    return c.json(publicRuleset(r));
  });

  api.post("/quorin/routing/:id/archive", rights([SCOPES.manage], [SCOPES.gateManage]), (c) => {
    const r = target(c);
    if (r.status === "archived") fail(409, "规则集已归档");
    r.status = "archived";
    r.updatedAt = ctx.nowIso();
    delete r.published;
    delete r.publishedAt;
    return c.json(publicRuleset(r));
  });
}
