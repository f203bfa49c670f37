// The context every endpoint family receives in `register(api, ctx)`.
import type { Hono } from "hono";
import type { AuthEnv, TokenService } from "./auth.ts";
import type { EventBus } from "./events.ts";
import type { DemoSettings, Store } from "./state.ts";

export type SimApp = Hono<AuthEnv>;

export interface SimOptions {
  /** PRNG seed of the demo data (default DEFAULT_SEED). */
  seed?: number;
  /** Wall clock in ms; tests pass a controllable one. */
  now?: () => number;
  /** Demo sign-in settings (company slug, admin user name, password). */
  demo?: Partial<DemoSettings>;
  /** Lifetime of access tokens in seconds (default 3600). */
  accessTtlSeconds?: number;
  /** Lifetime of refresh tokens in seconds (default 30 days). */
  refreshTtlSeconds?: number;
  /** Mount the test-only `/__sim/` router (default true). */
  simRoutes?: boolean;
  /** Origins an SSO `returnTo` may point at, in addition to the built-in local ones. */
  ssoReturnOrigins?: string[];
  /**
   * Browser origins the `/__sim/` test routes answer, in addition to the
   * console's own (the SSO return origins).
   */
  testRouteOrigins?: string[];
  /** Seconds between keep-alive comments on event streams (default 15). */
  streamHeartbeatSeconds?: number;
  /** Request log sink (method, path without query, status); none by default. */
  log?: (line: string) => void;
}

export interface SimContext {
  store: Store;
  tokens: TokenService;
  bus: EventBus;
  /** Simulator clock (wall clock plus any offset set through /__sim/clock). */
  now(): number;
  /** ISO text of `now()`. */
  nowIso(): string;
  /** The root app, for routes outside /api/v1 (e.g. public media). */
  root: SimApp;
  options: Required<Pick<SimOptions, "accessTtlSeconds" | "refreshTtlSeconds" | "streamHeartbeatSeconds">> & {
    ssoReturnOrigins: string[];
    testRouteOrigins: string[];
  };
  /** Adds to the clock offset (test router). */
  advanceClock(ms: number): void;
}

/** An endpoint family: `src/families/<family>/routes.ts` exporting `register`. */
export interface Family {
  name: string;
  register(api: SimApp, ctx: SimContext): void;
}
