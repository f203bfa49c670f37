// Test-only control router under /__sim/: not part of the platform's API.
// Families add their own test routes by exporting `registerSim(sim, ctx)`.
// Lets tests and demos push notifications, reset the seed, move the clock and
// withdraw grants without waiting or restarting. Disable with simRoutes:false
// (SIM_TEST_ROUTES=0). It answers only callers on this machine that are no
// browser page, or pages of the console's own origins.
import type { IncomingMessage } from "node:http";
import { isIP } from "node:net";
import type { MiddlewareHandler } from "hono";
import { Hono } from "hono";
import type { AuthEnv } from "./auth.ts";
import type { SimApp, SimContext } from "./context.ts";
import { bool, fail, int, readJsonObject, str } from "./http.ts";
import { SEED_IDS, type Notification, type User } from "./state.ts";
import { createNotification, publishUnread } from "./families/notifications/store.ts";
import * as families from "./families/index.ts";

/** Loopback addresses: 127.0.0.0/8, ::1 and IPv4-mapped 127.x. */
export function isLoopbackAddress(address: string): boolean {
  const v4 = address.startsWith("::ffff:") ? address.slice(7) : address;
  if (isIP(v4) === 4) return v4.startsWith("127.");
  return address === "::1";
}

/** A Host header naming this machine: localhost, a loopback address, any port. */
export function isLoopbackHost(host: string): boolean {
  const m = /^(?:\[([^\]]+)\]|([^:]+))(?::\d+)?$/.exec(host.trim());
  const name = (m?.[1] ?? m?.[2] ?? "").toLowerCase();
  return name === "localhost" || name.endsWith(".localhost") || isLoopbackAddress(name);
}

const LOCAL_ONLY = "simulator test routes answer only local callers and the console's own pages";

/**
 * Lets through loopback callers that are no browser page (no `Origin`, no
 * cross-site fetch metadata) and pages of the allowed origins. The Host check
 * keeps out a page that rebinds its own name to 127.0.0.1. In-process calls
 * (`app.fetch`, no socket) are local by construction.
 */
export function localCallersOnly(allowedOrigins: readonly string[]): MiddlewareHandler<AuthEnv> {
  return async (c, next) => {
    type Bindings = { incoming?: IncomingMessage; server?: { incoming?: IncomingMessage } } | undefined;
    const env = c.env as Bindings;
    const incoming = env?.incoming ?? env?.server?.incoming;
    if (incoming) {
      const remote = incoming.socket.remoteAddress ?? "";
      if (!isLoopbackAddress(remote) || !isLoopbackHost(c.req.header("host") ?? "")) fail(403, LOCAL_ONLY);
    }
    const origin = c.req.header("origin");
    if (origin !== undefined) {
      if (!allowedOrigins.includes(origin)) fail(403, LOCAL_ONLY);
    } else {
      // A page elsewhere sends no Origin on a plain GET, but does say where it is.
      const site = c.req.header("sec-fetch-site");
      if (site !== undefined && site !== "none" && site !== "same-origin") fail(403, LOCAL_ONLY);
    }
    await next();
  };
}

export function registerSimRoutes(app: SimApp, ctx: SimContext): void {
  const sim = new Hono<AuthEnv>();
  const { store } = ctx;
  sim.use("*", localCallersOnly(ctx.options.testRouteOrigins));

  const findUser = (body: Record<string, unknown>): User => {
    const userId = str(body, "userId");
    const username = str(body, "username");
    if (userId) {
      const u = store.core.users.get(userId);
      if (!u) fail(404, `no user ${userId}`);
      return u;
    }
    if (username) {
      const u = [...store.core.users.values()].find((x) => x.username.toLowerCase() === username.toLowerCase());
      if (!u) fail(404, `no user ${username}`);
      return u;
    }
    const admin = store.core.users.get(SEED_IDS.admin);
    if (!admin) fail(500, "seed has no admin");
    return admin;
  };

  sim.get("/info", (c) =>
    c.json({
      seed: store.seed,
      now: ctx.nowIso(),
      enterprises: [...store.core.enterprises.values()].map((e) => ({
        id: e.id,
        slug: e.slug,
        name: e.name,
        ssoEnforced: e.ssoEnforced,
      })),
      users: store.core.memberships.map((m) => {
        const u = store.core.users.get(m.userId)!;
        return {
          id: u.id,
          username: u.username,
          enterpriseId: m.enterpriseId,
          canSignIn: u.password !== null,
          scopes: m.scopes,
          products: m.products,
        };
      }),
    }),
  );

  sim.post("/reset", async (c) => {
    const body = await readJsonObject(c);
    const seed = int(body, "seed", { min: 0, max: 0xffffffff });
    store.reset({ seed, anchor: ctx.now() });
    ctx.tokens.clearRefresh();
    return c.json({ ok: true, seed: store.seed });
  });

  // Push a notification to a member (default: the demo administrator in the
  // demo enterprise); open event streams receive it at once.
  sim.post("/notify", async (c) => {
    const body = await readJsonObject(c);
    const user = findUser(body);
    const orgId = str(body, "orgId") ?? store.core.memberships.find((m) => m.userId === user.id)?.enterpriseId;
    if (!orgId) fail(400, "user has no enterprise");
    const data = body.data;
    if (data !== undefined && (data === null || typeof data !== "object" || Array.isArray(data)))
      fail(400, "data must be an object");
    const n = createNotification(ctx, {
      userId: user.id,
      orgId,
      title: str(body, "title") ?? "测试通知",
      body: str(body, "body") ?? "",
      severity: (str(body, "severity", { oneOf: ["info", "success", "warning", "critical"] }) ??
        "info") as Notification["severity"],
      type: str(body, "type") ?? "system.test",
      category: str(body, "category"),
      data: data as Record<string, unknown> | undefined,
      id: str(body, "id"),
    });
    const delivered = ctx.bus.subscriberCount(user.id, orgId);
    publishUnread(ctx, user.id, orgId);
    return c.json({ notification: n, delivered });
  });

  // Grant or withdraw a product for a member (the access check reads it live).
  sim.post("/grant", async (c) => {
    const body = await readJsonObject(c);
    const user = findUser(body);
    const productId = str(body, "productId") ?? "quorin";
    const granted = bool(body, "granted", true);
    for (const m of store.core.memberships.filter((x) => x.userId === user.id)) {
      m.products = m.products.filter((p) => p !== productId);
      if (granted) m.products.push(productId);
    }
    return c.json({ ok: true, userId: user.id, productId, granted });
  });

  // Move the simulator clock forward (token expiry without waiting).
  sim.post("/clock", async (c) => {
    const body = await readJsonObject(c);
    const advanceMs = int(body, "advanceMs", { required: true, min: 0 });
    ctx.advanceClock(advanceMs);
    return c.json({ now: ctx.nowIso() });
  });

  // Replace a release-train channel (update-notice tests).
  sim.put("/release-train/:channel", async (c) => {
    const body = await readJsonObject(c);
    const components = body.components;
    if (!Array.isArray(components)) fail(400, "components must be a list");
    const channel = c.req.param("channel");
    store.core.releaseTrains.set(channel, {
      train: str(body, "train") ?? `${channel}-sim`,
      channel,
      publishedAt: ctx.nowIso(),
      components: components as never,
    });
    return c.json(store.core.releaseTrains.get(channel));
  });

  // A blank enterprise whose administrator signs in like the demo one, for
  // specs that change enterprise-wide settings (the live routing set, the gate)
  // without disturbing the specs that share the demo enterprise.
  sim.post("/enterprises", async (c) => {
    const body = await readJsonObject(c);
    const slug = str(body, "slug", { required: true, max: 60 }).toLowerCase();
    if (!/^[a-z0-9-]+$/.test(slug)) fail(400, "slug: a-z, 0-9 and - only");
    if (store.enterpriseByLogin(slug)) fail(409, `enterprise ${slug} exists`);
    const admin = store.core.users.get(SEED_IDS.admin);
    if (!admin) fail(500, "seed has no admin");
    const at = ctx.nowIso();
    const id = store.nextId("org");
    store.core.enterprises.set(id, {
      id,
      slug,
      name: str(body, "name") ?? slug,
      ssoEnforced: false,
      ssoProvider: null,
      createdAt: at,
    });
    const userId = store.nextId("usr");
    store.core.users.set(userId, { ...admin, id: userId, email: `admin@${slug}.example`, createdAt: at });
    const demo = store.membership(SEED_IDS.admin, SEED_IDS.demoOrg);
    store.core.memberships.push({
      userId,
      enterpriseId: id,
      roles: ["owner", "enterprise_admin"],
      scopes: [...(demo?.scopes ?? [])],
      products: ["quorin"],
      joinedAt: at,
    });
    return c.json({ id, slug, username: admin.username });
  });

  // A family may export `registerSim(sim, ctx)` for its own test routes.
  for (const family of Object.values(families) as Array<{ registerSim?: (sim: SimApp, ctx: SimContext) => void }>) {
    family.registerSim?.(sim, ctx);
  }
  app.route("/__sim", sim);
}
