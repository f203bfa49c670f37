// Helpers for tests that run the simulator in-process (ours, the web
// console's unit tests, other families' tests).
import { createApp, type Simulator } from "./app.ts";
import type { SimOptions } from "./context.ts";
import type { TokenSet } from "./auth.ts";

/** Base URL used for in-process requests; any origin works with app.fetch. */
export const SIM_BASE = "http://sim.test";
export const API_BASE = `${SIM_BASE}/api/v1`;

/** A clock tests can move: `clock.now()` and `clock.advance(ms)`. */
export function manualClock(start = Date.UTC(2024, 5, 12, 8, 0, 0)) {
  let t = start;
  return {
    now: () => t,
    advance: (ms: number) => {
      t += ms;
    },
  };
}

/** The simulator with a manual clock, plus request helpers. */
export function testSim(options: SimOptions = {}) {
  const clock = manualClock();
  const sim: Simulator = createApp({ now: clock.now, ...options });

  /** A `fetch` that reaches the in-process app (relative paths are under SIM_BASE). */
  const fetch = (input: string | URL | Request, init?: RequestInit): Promise<Response> => {
    const req = input instanceof Request ? input : new Request(new URL(String(input), SIM_BASE).toString(), init);
    return Promise.resolve(sim.app.fetch(req));
  };

  interface CallOptions {
    token?: string;
    body?: unknown;
    headers?: Record<string, string>;
  }

  /** JSON call: gives status, parsed body (or text) and headers. */
  const call = async (method: string, path: string, opts: CallOptions = {}) => {
    const headers: Record<string, string> = { ...opts.headers };
    if (opts.token) headers.Authorization = `Bearer ${opts.token}`;
    let body: RequestInit["body"];
    if (opts.body !== undefined) {
      if (typeof opts.body === "string" || opts.body instanceof FormData) {
        body = opts.body;
      } else {
        body = JSON.stringify(opts.body);
        headers["Content-Type"] ??= "application/json";
      }
    }
    const url = path.startsWith("/__sim") || path.startsWith("/media") ? path : `/api/v1${path}`;
    const res = await fetch(url, { method, headers, body });
    const text = await res.text();
    let json: any;
    try {
      json = text === "" ? undefined : JSON.parse(text);
    } catch {
      json = text;
    }
    return { status: res.status, json, headers: res.headers };
  };

  /** Signs a seeded demo user in (same password for all); throws on refusal. */
  const signIn = async (username = sim.store.demo.user, company = sim.store.demo.company): Promise<TokenSet> => {
    const r = await call("POST", "/auth/headless-login", {
      body: { companyName: company, username, password: sim.store.demo.password, productId: "quorin" },
    });
    if (r.status !== 200) throw new Error(`sign-in of ${username} failed: ${r.status} ${JSON.stringify(r.json)}`);
    return r.json as TokenSet;
  };

  return { ...sim, clock, fetch, call, signIn };
}

/** Decodes a JWT payload without verifying it (as the console does). */
export function jwtPayload(token: string): any {
  const part = token.split(".")[1] ?? "";
  return JSON.parse(Buffer.from(part, "base64url").toString("utf8"));
}
