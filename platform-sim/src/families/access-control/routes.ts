// The access gate: templates, the policy (saving publishes it), simulation
// against the published gate, and the IP blocklist.
//
//   GET  /quorin/access-control/templates        { strict, relaxed }
//   GET  /quorin/access-control/policy           { policy, rulesetId }
//   PUT  /quorin/access-control/policy           the policy → { policy, rulesetId }
//   POST /quorin/access-control/simulate         a visitor signal → { outcome, matchedRuleId, dims }
//   GET  /quorin/access-control/blocklist?limit  own ranges and the platform baseline
//   GET  /quorin/access-control/blocklist/stats  { count }
//   POST /quorin/access-control/blocklist        { start, label } → the entry (201)
//   DELETE /quorin/access-control/blocklist/{id} own ranges only (204)
import type { Context } from "hono";
import type { BlocklistEntry, VisitorSignal } from "../../../../contract/access-control.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, queryInt, readJsonObject, str } from "../../http.ts";
import { blocklistOf, gate, gateOf, judgeGate, publishPolicy, readPolicy, readRange } from "./store.ts";
import { TEMPLATES } from "./seed.ts";

export const SCOPES = {
  read: "quorin:accesscontrol:read",
  create: "quorin:accesscontrol:create",
  configure: "quorin:accesscontrol:configure",
  manage: "quorin:accesscontrol:manage",
} as const;

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function readSignal(body: Record<string, unknown>): VisitorSignal {
  const text = (v: unknown, key: string) => {
    if (v === undefined || v === null) return undefined;
    if (typeof v !== "string" || v.length > 1000) fail(400, `${key} 必须是文本`);
    return v;
  };
  const geo = isRecord(body.geo) ? body.geo : {};
  const order = isRecord(body.order) ? body.order : {};
  const visitCount = body.visitCount;
  if (visitCount !== undefined && (typeof visitCount !== "number" || !Number.isFinite(visitCount)))
    fail(400, "visitCount 必须是数字");
  return {
    ip: text(body.ip, "ip"),
    geo: { country: text(geo.country, "geo.country"), timezone: text(geo.timezone, "geo.timezone") },
    userTimezone: text(body.userTimezone, "userTimezone"),
    ...(visitCount !== undefined ? { visitCount: visitCount as number } : {}),
    order: { id: text(order.id, "order.id") },
    userAgent: text(body.userAgent, "userAgent"),
  };
}

export function register(api: SimApp, ctx: SimContext): void {
  gate.register(ctx);
  const orgId = (c: Context) => authOf(c).orgId;
  const org = (c: Context) => gateOf(ctx, orgId(c));

  api.get("/quorin/access-control/templates", (c) => c.json(TEMPLATES));

  api.get("/quorin/access-control/policy", (c) => {
    const o = org(c);
    return c.json({ policy: o.policy, rulesetId: o.rulesetId ?? null });
  });

  // Saving publishes: it needs the right to configure the policy and the right to publish it.
  api.put("/quorin/access-control/policy", requireScope(SCOPES.configure), requireScope(SCOPES.manage), async (c) => {
    const body = await readJsonObject(c);
    const o = org(c);
    o.policy = readPolicy(ctx, orgId(c), body);
    const r = publishPolicy(ctx, orgId(c), o);
    return c.json({ policy: o.policy, rulesetId: r.id });
  });

  api.post("/quorin/access-control/simulate", requireScope(SCOPES.read, SCOPES.configure, SCOPES.manage), async (c) => {
    const verdict = judgeGate(ctx, orgId(c), readSignal(await readJsonObject(c)));
    return c.json({ outcome: verdict.outcome, matchedRuleId: verdict.matchedRuleId ?? null, dims: verdict.dims });
  });

  api.get("/quorin/access-control/blocklist", (c) => {
    const limit = queryInt(c, "limit", 500, 1, 5000);
    return c.json(blocklistOf(org(c)).slice(0, limit));
  });

  api.get("/quorin/access-control/blocklist/stats", (c) => c.json({ count: blocklistOf(org(c)).length }));

  api.post("/quorin/access-control/blocklist", requireScope(SCOPES.create, SCOPES.manage), async (c) => {
    const body = await readJsonObject(c);
    const range = readRange(str(body, "start", { required: true, max: 100 }));
    const label = str(body, "label", { max: 100 });
    const o = org(c);
    if (o.blocklist.some((e) => e.startIp === range.start && e.endIp === range.end)) fail(409, "该区间已在黑名单");
    const entry: BlocklistEntry = {
      id: ctx.store.nextId("bl"),
      startIp: range.start,
      endIp: range.end,
      enterpriseId: orgId(c),
      ...(label ? { label } : {}),
    };
    o.blocklist.push(entry);
    return c.json(entry, 201);
  });

  // Only the enterprise's own ranges: a baseline row or another enterprise's id is refused.
  api.delete("/quorin/access-control/blocklist/:id", requireScope(SCOPES.manage), (c) => {
    const id = c.req.param("id");
    const o = org(c);
    if (blocklistOf(o).some((e) => e.id === id && e.enterpriseId === undefined)) fail(403, "平台基线区间不可删除");
    const before = o.blocklist.length;
    o.blocklist = o.blocklist.filter((e) => e.id !== id);
    if (o.blocklist.length === before) fail(404, `黑名单区间 ${id} 不存在`);
    return c.body(null, 204);
  });
}
