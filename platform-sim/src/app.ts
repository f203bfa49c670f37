// Builds the simulator: one Hono app over one in-memory store. Tests (ours and
// the web console's) run it in-process through `app.fetch(request)`.
import { Hono } from "hono";
import { authenticate, requireProductGrant, TokenService, type AuthEnv } from "./auth.ts";
import type { SimApp, SimContext, SimOptions } from "./context.ts";
import { cors } from "./cors.ts";
import { EventBus } from "./events.ts";
import * as families from "./families/index.ts";
import { errorBody, HttpError } from "./http.ts";
import { registerSimRoutes } from "./sim.ts";
import { Store } from "./state.ts";

export type { SimContext, SimOptions } from "./context.ts";
export { SEED_IDS, DEFAULT_DEMO, DEFAULT_SEED } from "./state.ts";

export const API_PREFIX = "/api/v1";

/** Built-in origins an SSO `returnTo` may point at: the desktop scheme and local dev servers. */
export const DEFAULT_SSO_RETURN_ORIGINS = [
  "quorin://localhost",
  "http://127.0.0.1:5113",
  "http://localhost:5113",
  "http://127.0.0.1:4173",
  "http://localhost:4173",
];

const READ_METHODS = new Set(["GET", "HEAD", "OPTIONS"]);

export interface Simulator {
  app: SimApp;
  store: Store;
  ctx: SimContext;
}

export function createApp(options: SimOptions = {}): Simulator {
  const wall = options.now ?? Date.now;
  let offset = 0;
  const now = () => wall() + offset;

  const store = new Store({ seed: options.seed, anchor: now(), demo: options.demo });
  const ssoReturnOrigins = [...DEFAULT_SSO_RETURN_ORIGINS, ...(options.ssoReturnOrigins ?? [])];
  const resolved = {
    accessTtlSeconds: options.accessTtlSeconds ?? 3600,
    refreshTtlSeconds: options.refreshTtlSeconds ?? 30 * 24 * 3600,
    streamHeartbeatSeconds: options.streamHeartbeatSeconds ?? 15,
    ssoReturnOrigins,
    // The console's own origins are those it signs in from.
    testRouteOrigins: [...ssoReturnOrigins, ...(options.testRouteOrigins ?? [])],
  };
  const tokens = new TokenService(now, resolved.accessTtlSeconds, resolved.refreshTtlSeconds);

  const app: SimApp = new Hono<AuthEnv>();
  const ctx: SimContext = {
    store,
    tokens,
    bus: new EventBus(),
    now,
    nowIso: () => new Date(now()).toISOString(),
    root: app,
    options: resolved,
    advanceClock: (ms) => {
      offset += ms;
    },
  };

  app.use("*", cors);

  // Liveness probes (scripts wait on these before opening the console).
  app.get("/", (c) => c.json({ service: "platform-sim", apiBase: API_PREFIX }));
  app.get("/healthz", (c) => c.json({ ok: true }));

  if (options.log) {
    const log = options.log;
    app.use("*", async (c, next) => {
      await next();
      // Path only: the query may hold an access token (event streams). A
      // gift card's code spends its balance: it never reaches the log.
      const path = c.req.path.replace(/(\/quorin\/gift-card\/)(?!issue$|issue-batch$|deliver$)[^/]+/, "$1***");
      log(`${c.req.method} ${path} ${c.res.status}`);
    });
  }

  // Every /api/v1 route except the sign-in family needs a valid token.
  // Event streams may pass it as `access_token` in the query.
  app.use(`${API_PREFIX}/*`, async (c, next) => {
    const path = c.req.path;
    if (path.startsWith(`${API_PREFIX}/auth/`) || c.req.method === "OPTIONS") return next();
    const allowQueryToken = c.req.method === "GET" && path.endsWith("/stream");
    c.set("auth", authenticate(c, tokens, allowQueryToken));
    await next();
    // Writes must check a scope (requireScope) or declare themselves
    // self-service; a successful write that did neither is a simulator bug.
    if (!READ_METHODS.has(c.req.method) && c.res.status < 300 && !c.get("scopeChecked")) {
      c.res = c.json(errorBody(`simulator: ${c.req.method} ${path} has no scope check`), 500);
    }
  });

  // The product's own routes need its grant, read live like the access check:
  // a token that outlived a withdrawn grant reads nothing more.
  app.use(`${API_PREFIX}/quorin/*`, requireProductGrant(store, "quorin"));

  const api = app.basePath(API_PREFIX) as SimApp;
  for (const family of Object.values(families)) family.register(api, ctx);

  if (options.simRoutes ?? true) registerSimRoutes(app, ctx);

  app.notFound((c) => c.json(errorBody(`未找到: ${c.req.method} ${c.req.path}`), 404));
  app.onError((err, c) => {
    if (err instanceof HttpError) return c.json(errorBody(err.message, err.extra), err.status);
    console.error(
      `[platform-sim] ${c.req.method} ${c.req.path} failed: ${err instanceof Error ? err.stack : String(err)}`,
    );
    return c.json(errorBody("服务器内部错误"), 500);
  });

  return { app, store, ctx };
}
