// Runs the platform simulator in-process and routes the page's fetch to it.
import { vi } from "vitest";

export const API_BASE = "http://127.0.0.1:4200/api/v1";
export const DEMO = { companyName: "demo", username: "admin", password: "demo1234" };

export interface SimHandle {
  /** Every request the page sent, in order ("POST /api/v1/auth/refresh"). */
  requests: string[];
  /** Headers of the last request. */
  lastHeaders(): Headers;
  count(method: string, path: string): number;
  /** Runs before the simulator answers a matching request (to stage races). */
  before(method: string, path: string, hook: () => void | Promise<void>): void;
  /** Delays the answer of matching requests until the returned release() is called. */
  hold(method: string, path: string): { release(): void; reached: Promise<void> };
  fetch(path: string, init?: RequestInit): Promise<Response>;
  /** The simulator's context (to serve its stand-in gateway on a real socket). */
  ctx: unknown;
}

export async function startSim(options: Record<string, unknown> = {}): Promise<SimHandle> {
  const { createApp } = await import("@platform-sim/app.ts");
  const { app, ctx } = createApp({ now: () => Date.now(), ...options });
  const requests: string[] = [];
  let lastHeaders = new Headers();
  const hooks: Array<{ key: string; run: () => void | Promise<void>; once: boolean }> = [];

  const simFetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const req = new Request(input, init);
    const url = new URL(req.url);
    const key = `${req.method} ${url.pathname}`;
    requests.push(key);
    lastHeaders = new Headers(req.headers);
    for (const hook of [...hooks]) {
      if (hook.key !== key) continue;
      if (hook.once) hooks.splice(hooks.indexOf(hook), 1);
      await hook.run();
    }
    return app.fetch(req);
  };
  vi.stubGlobal("fetch", simFetch);

  return {
    requests,
    lastHeaders: () => lastHeaders,
    count: (method, path) => requests.filter((r) => r === `${method} ${path}`).length,
    before(method, path, run) {
      hooks.push({ key: `${method} ${path}`, run, once: true });
    },
    hold(method, path) {
      let release!: () => void;
      let reachedResolve!: () => void;
      const gate = new Promise<void>((r) => (release = r));
      const reached = new Promise<void>((r) => (reachedResolve = r));
      hooks.push({
        key: `${method} ${path}`,
        once: true,
        run: () => {
          reachedResolve();
          return gate;
        },
      });
      return { release: () => release(), reached };
    },
    fetch: async (path, init) => app.fetch(new Request(`http://127.0.0.1:4200${path}`, init)),
    ctx,
  };
}
