// Developer portal: API keys, publishable keys, webhooks and deliveries.
//
//   GET    /quorin/devportal/api-keys                 list (no secrets)
//   POST   /quorin/devportal/api-keys                 { scopes, label?, mode? } → { id, key } (once)
//   DELETE /quorin/devportal/api-keys/{id}            revoke
//   PUT    /quorin/devportal/api-keys/{id}/quota      { dailyLimit } (0 = unlimited)
//   GET    /quorin/devportal/webhooks                 list
//   POST   /quorin/devportal/webhooks                 { url, events }
//   PUT    /quorin/devportal/webhooks/{id}            { url, events }
//   DELETE /quorin/devportal/webhooks/{id}
//   POST   /quorin/devportal/webhooks/{id}/test       sends a test event now → the delivery
//   GET    /quorin/devportal/webhooks/deliveries      ?endpointId=&status=, newest first
//   POST   /quorin/devportal/webhooks/deliveries/{id}/retry   failed ones only → the delivery
//   GET    /quorin/publishable-keys                   list (masked)
//   POST   /quorin/publishable-keys                   { label?, allowedOrigins? } → { id, key } (once)
//   POST   /quorin/publishable-keys/{id}/origins      { allowedOrigins }
//   POST   /quorin/publishable-keys/{id}/revoke
import { request } from "node:http";
import type { Context } from "hono";
import { API_KEY_SCOPES, TEST_EVENT, WEBHOOK_EVENTS, type IssuedSecret } from "../../../../contract/devportal.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, int, readJsonObject, str, type JsonObject } from "../../http.ts";
import { HookReceiver } from "./receiver.ts";
import {
  API_KEY_PREFIX_LENGTH,
  devPortal,
  hashSecret,
  maskKey,
  newSecret,
  publicApiKey,
  publicDelivery,
  publicPublishableKey,
  type DeliveryRecord,
  type WebhookRecord,
} from "./store.ts";

export const OPEN_PLATFORM_SCOPE = "quorin:openplatform:manage";
const MANAGE = requireScope(OPEN_PLATFORM_SCOPE);

const receivers = new WeakMap<SimContext, HookReceiver>();

/** The simulator's own webhook receiver (started on first use). */
export function receiverOf(ctx: SimContext): HookReceiver {
  let r = receivers.get(ctx);
  if (!r) receivers.set(ctx, (r = new HookReceiver(ctx.now)));
  return r;
}

function stringList(body: JsonObject, key: string, opts: { required?: boolean; max: number }): string[] {
  const raw = body[key];
  if (raw === undefined || raw === null) {
    if (opts.required) fail(400, `缺少字段 ${key}`);
    return [];
  }
  if (!Array.isArray(raw) || raw.some((v) => typeof v !== "string")) fail(400, `字段 ${key} 必须是文本列表`);
  const values = [...new Set((raw as string[]).map((v) => v.trim()).filter(Boolean))];
  if (values.length > opts.max) fail(400, `字段 ${key} 最多 ${opts.max} 项`);
  return values;
}

/** An http(s) origin ("https://shop.example.com[:port]"), nothing after the host. */
export function normaliseOrigin(raw: string): string {
  let u: URL;
  try {
    u = new URL(raw);
  } catch {
    fail(400, `来源格式不正确:${raw}`);
  }
  const bare = raw.replace(/\/+$/, "").toLowerCase();
  if ((u.protocol !== "https:" && u.protocol !== "http:") || u.origin.toLowerCase() !== bare)
    fail(400, `来源只能是 http(s)://主机[:端口]:${raw}`);
  return u.origin;
}

function webhookBody(body: JsonObject): { url: string; events: string[] } {
  const url = str(body, "url", { required: true, max: 2048 });
  let u: URL;
  try {
    u = new URL(url);
  } catch {
    fail(400, `回调 URL 格式不正确:${url}`);
  }
  if (u.protocol !== "https:" && u.protocol !== "http:") fail(400, "回调 URL 只能是 http(s) 地址");
  const events = stringList(body, "events", { required: true, max: WEBHOOK_EVENTS.length });
  if (events.length === 0) fail(400, "请至少订阅一个事件");
  const unknown = events.filter((e) => !(WEBHOOK_EVENTS as readonly string[]).includes(e));
  if (unknown.length) fail(400, `未知事件:${unknown.join(", ")}`);
  return { url: u.toString(), events };
}

export function register(api: SimApp, ctx: SimContext): void {
  devPortal.register(ctx);
  const portal = (c: Context) => devPortal.of(ctx, authOf(c).orgId);

  // --- API keys ---------------------------------------------------------------

  api.get("/quorin/devportal/api-keys", (c) => c.json(portal(c).apiKeys.map(publicApiKey)));

  api.post("/quorin/devportal/api-keys", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const auth = authOf(c);
    const scopes = stringList(body, "scopes", { required: true, max: API_KEY_SCOPES.length });
    if (scopes.length === 0) fail(400, "请至少选择一个权限范围");
    const unknown = scopes.filter((s) => !(API_KEY_SCOPES as readonly string[]).includes(s));
    if (unknown.length) fail(400, `API Key 不支持的权限范围:${unknown.join(", ")}`);
    // A key can never do more than the member who issued it.
    const beyond = scopes.filter((s) => !auth.scopes.has(s));
    if (beyond.length) fail(403, `权限范围超出签发人自身权限:${beyond.join(", ")}`, { scopes: beyond });
    const label = str(body, "label", { max: 60 });
    const mode = (str(body, "mode", { oneOf: ["live", "sandbox"] }) ?? "live") as "live" | "sandbox";
    const key = newSecret(mode === "live" ? "qk_live_" : "qk_test_");
    const id = ctx.store.nextId("ak");
    portal(c).apiKeys.unshift({
      id,
      keyPrefix: key.slice(0, API_KEY_PREFIX_LENGTH),
      keyHash: hashSecret(key),
      ...(label ? { label } : {}),
      status: "active",
      mode,
      scopes,
      dailyLimit: null,
      issuedBy: auth.userId,
      createdAt: ctx.now(),
    });
    return c.json({ id, key } satisfies IssuedSecret, 201);
  });

  const activeApiKey = (c: Context) => {
    const key = portal(c).apiKeys.find((k) => k.id === c.req.param("id"));
    if (!key) fail(404, "API Key 不存在");
    if (key.status === "revoked") fail(409, "API Key 已吊销");
    return key;
  };

  api.delete("/quorin/devportal/api-keys/:id", MANAGE, (c) => {
    const key = activeApiKey(c);
    key.status = "revoked";
    return c.json(publicApiKey(key));
  });

  api.put("/quorin/devportal/api-keys/:id/quota", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const limit = int(body, "dailyLimit", { required: true, min: 0, max: 100_000_000 });
    const key = activeApiKey(c);
    key.dailyLimit = limit === 0 ? null : limit;
    return c.json(publicApiKey(key));
  });

  // --- webhooks ---------------------------------------------------------------

  api.get("/quorin/devportal/webhooks", (c) => c.json(portal(c).webhooks));

  api.post("/quorin/devportal/webhooks", MANAGE, async (c) => {
    const { url, events } = webhookBody(await readJsonObject(c));
    const hook: WebhookRecord = { id: ctx.store.nextId("wh"), url, events, status: "active", createdAt: ctx.now() };
    portal(c).webhooks.push(hook);
    return c.json(hook, 201);
  });

  const webhookOf = (c: Context) => {
    const hook = portal(c).webhooks.find((w) => w.id === c.req.param("id"));
    if (!hook) fail(404, "Webhook 不存在");
    return hook;
  };

  api.put("/quorin/devportal/webhooks/:id", MANAGE, async (c) => {
    const { url, events } = webhookBody(await readJsonObject(c));
    const hook = webhookOf(c);
    Object.assign(hook, { url, events });
    return c.json(hook);
  });

  api.delete("/quorin/devportal/webhooks/:id", MANAGE, (c) => {
    const hook = webhookOf(c);
    const p = portal(c);
    p.webhooks = p.webhooks.filter((w) => w !== hook);
    return c.json({ ok: true });
  });

  api.get("/quorin/devportal/webhooks/deliveries", (c) => {
    const endpointId = c.req.query("endpointId") || undefined;
    const status = c.req.query("status") || undefined;
    return c.json(
      portal(c)
        .deliveries.filter((d) => (!endpointId || d.endpointId === endpointId) && (!status || d.status === status))
        .map(publicDelivery),
    );
  });

  api.post("/quorin/devportal/webhooks/:id/test", MANAGE, async (c) => {
    const hook = webhookOf(c);
    const d: DeliveryRecord = {
      id: ctx.store.nextId("dlv"),
      endpointId: hook.id,
      eventType: TEST_EVENT,
      attempts: 0,
      status: "pending",
      payload: { type: TEST_EVENT, test: true, endpointId: hook.id, sentAt: ctx.nowIso() },
      createdAt: ctx.now(),
    };
    portal(c).deliveries.unshift(d);
    await attempt(ctx, hook, d);
    return c.json(publicDelivery(d), 201);
  });

  api.post("/quorin/devportal/webhooks/deliveries/:id/retry", MANAGE, async (c) => {
    const p = portal(c);
    const d = p.deliveries.find((x) => x.id === c.req.param("id"));
    if (!d) fail(404, "投递记录不存在");
    if (d.status !== "failed") fail(409, "只有失败的投递可以重投");
    const hook = p.webhooks.find((w) => w.id === d.endpointId);
    if (!hook) fail(409, "该投递的 Webhook 已删除");
    await attempt(ctx, hook, d);
    return c.json(publicDelivery(d));
  });

  // --- publishable keys -------------------------------------------------------

  api.get("/quorin/publishable-keys", (c) => c.json(portal(c).publishableKeys.map(publicPublishableKey)));

  api.post("/quorin/publishable-keys", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const label = str(body, "label", { max: 60 });
    const allowedOrigins = [...new Set(stringList(body, "allowedOrigins", { max: 50 }).map(normaliseOrigin))];
    const key = newSecret("pk_live_", 24);
    const id = ctx.store.nextId("pk");
    portal(c).publishableKeys.unshift({
      id,
      keyMasked: maskKey(key),
      keyHash: hashSecret(key),
      ...(label ? { label } : {}),
      status: "active",
      allowedOrigins,
      createdAt: ctx.now(),
    });
    return c.json({ id, key } satisfies IssuedSecret, 201);
  });

  const activePk = (c: Context) => {
    const key = portal(c).publishableKeys.find((k) => k.id === c.req.param("id"));
    if (!key) fail(404, "publishable key 不存在");
    if (key.status === "revoked") fail(409, "publishable key 已吊销");
    return key;
  };

  api.post("/quorin/publishable-keys/:id/origins", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    if (body.allowedOrigins === undefined) fail(400, "缺少字段 allowedOrigins");
    const origins = [...new Set(stringList(body, "allowedOrigins", { max: 50 }).map(normaliseOrigin))];
    const key = activePk(c);
    key.allowedOrigins = origins;
    return c.json(publicPublishableKey(key));
  });

  api.post("/quorin/publishable-keys/:id/revoke", MANAGE, (c) => {
    const key = activePk(c);
    key.status = "revoked";
    return c.json(publicPublishableKey(key));
  });
}

const DELIVERY_TIMEOUT_MS = 5000;

/**
 * One delivery attempt. Only the simulator's own receiver is really called:
 * a simulator has no business posting to addresses on the Internet, so any
 * other address is recorded as a failed attempt.
 */
async function attempt(ctx: SimContext, hook: WebhookRecord, d: DeliveryRecord): Promise<void> {
  d.attempts += 1;
  delete d.statusCode;
  delete d.error;
  const receiver = receiverOf(ctx);
  if (!(await receiver.owns(hook.url))) {
    d.status = "failed";
    d.error = "模拟平台只向自带的回环接收端真实投递";
    return;
  }
  try {
    d.statusCode = await postJson(hook.url, d.payload, { "x-quorin-event": d.eventType, "x-quorin-delivery": d.id });
    d.status = d.statusCode >= 200 && d.statusCode < 300 ? "delivered" : "failed";
  } catch (e) {
    d.status = "failed";
    d.error = e instanceof Error ? e.message : String(e);
  }
}

// node:http rather than fetch: tests that run the simulator in-process route
// the global fetch to the simulator itself.
function postJson(url: string, payload: unknown, headers: Record<string, string>): Promise<number> {
  return new Promise((resolve, reject) => {
    const body = JSON.stringify(payload);
    const req = request(
      url,
      {
        method: "POST",
        headers: { ...headers, "content-type": "application/json", "content-length": Buffer.byteLength(body) },
        timeout: DELIVERY_TIMEOUT_MS,
      },
      (res) => {
        res.resume();
        res.on("end", () => resolve(res.statusCode ?? 0));
      },
    );
    req.on("timeout", () => req.destroy(new Error("投递超时")));
    req.on("error", reject);
    req.end(body);
  });
}

/**
 * Test routes: GET /__sim/webhooks/receiver gives the receiver's address
 * (starting it) and what it has received.
 */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.get("/webhooks/receiver", async (c) => {
    const r = receiverOf(ctx);
    return c.json({ url: await r.address(), received: r.received });
  });
}
