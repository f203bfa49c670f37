// Store connections, app install addresses and the destination allowlist.
//
//   GET    /quorin/integrations                  list
//   POST   /quorin/integrations                  { platform, shopDomain } → disconnected, no credentials
//   PUT    /quorin/integrations/{id}/status      { status }
//   DELETE /quorin/integrations/{id}
//   GET    /quorin/apps/{platform}/install?shop= { url } of the store's authorisation page
//   GET    /quorin/allowlist                     entries, manual and synchronised
//   POST   /quorin/allowlist                     { domain } (manual)
//   DELETE /quorin/allowlist/{domain}            manual entries only
//
// The allowlist is the only one in the simulator: experiences' publish checks
// and the scan landing page read it through allowlistDomains.
import type { Context } from "hono";
import { APP_PLATFORMS, STORE_PLATFORMS, type InstallAddress } from "../../../../contract/integrations.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { allowlistDomain, hostName, integrations, type AllowlistRecord, type ConnectionRecord } from "./store.ts";

const MANAGE = requireScope("quorin:openplatform:manage");
// The allowlist guards where experiences and routing may send a visitor.
const ALLOWLIST = requireScope("quorin:openplatform:manage", "quorin:experience:manage", "quorin:domain:manage");

export function register(api: SimApp, ctx: SimContext): void {
  integrations.register(ctx);
  const of = (c: Context) => integrations.of(ctx, authOf(c).orgId);

  api.get("/quorin/integrations", (c) => c.json(of(c).connections));

  api.post("/quorin/integrations", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const platform = str(body, "platform", { required: true, oneOf: STORE_PLATFORMS });
    const raw = str(body, "shopDomain", { required: true, max: 253 });
    const shopDomain = hostName(raw);
    if (!shopDomain) fail(400, `店铺域名格式不正确:${raw}`);
    const list = of(c).connections;
    if (list.some((x) => x.platform === platform && x.shopDomain === shopDomain))
      fail(409, `该店铺已有连接:${shopDomain}`);
    const record: ConnectionRecord = {
      id: ctx.store.nextId("int"),
      platform,
      shopDomain,
      status: "disconnected",
      createdAt: ctx.now(),
    };
    list.push(record);
    return c.json(record, 201);
  });

  const connectionOf = (c: Context) => {
    const record = of(c).connections.find((x) => x.id === c.req.param("id"));
    if (!record) fail(404, "连接不存在");
    return record;
  };

  api.put("/quorin/integrations/:id/status", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const status = str(body, "status", { required: true, oneOf: ["connected", "disconnected"] });
    const record = connectionOf(c);
    record.status = status;
    record.lastCheckedAt = ctx.now();
    return c.json(record);
  });

  api.delete("/quorin/integrations/:id", MANAGE, (c) => {
    const record = connectionOf(c);
    const state = of(c);
    state.connections = state.connections.filter((x) => x !== record);
    return c.json({ ok: true });
  });

  api.get("/quorin/apps/:platform/install", (c) => {
    const platform = c.req.param("platform");
    if (!(APP_PLATFORMS as readonly string[]).includes(platform)) fail(404, `没有 ${platform} 的应用`);
    const raw = c.req.query("shop") ?? "";
    const shop = hostName(raw);
    if (!shop) fail(400, `店铺域名格式不正确:${raw}`);
    const state = encodeURIComponent(ctx.store.nextId("inst"));
    const url =
      platform === "shopify"
        ? `https://${shop}/admin/oauth/authorize?client_id=quorin-sim&scope=read_orders&state=${state}`
        : `https://${shop}/openapi/oauth/authorize?app=quorin-sim&state=${state}`;
    return c.json({ url } satisfies InstallAddress);
  });

  api.get("/quorin/allowlist", (c) => c.json([...of(c).allowlist].sort((a, b) => b.createdAt - a.createdAt)));

  api.post("/quorin/allowlist", ALLOWLIST, async (c) => {
    const body = await readJsonObject(c);
    const raw = str(body, "domain", { required: true, max: 255 });
    const domain = allowlistDomain(raw);
    if (!domain) fail(400, `域名格式不正确:${raw}`);
    const list = of(c).allowlist;
    if (list.some((e) => e.domain === domain)) fail(409, `${domain} 已在白名单中`);
    const entry: AllowlistRecord = { domain, source: "manual", createdAt: ctx.now() };
    list.push(entry);
    return c.json(entry, 201);
  });

  api.delete("/quorin/allowlist/:domain", ALLOWLIST, (c) => {
    const domain = c.req.param("domain").toLowerCase();
    const state = of(c);
    const entry = state.allowlist.find((e) => e.domain === domain);
    if (!entry) fail(404, `${domain} 不在白名单中`);
    if (entry.source !== "manual") fail(403, "独立站/平台应用来源的条目自动同步,只读");
    state.allowlist = state.allowlist.filter((e) => e !== entry);
    return c.json({ ok: true });
  });
}
