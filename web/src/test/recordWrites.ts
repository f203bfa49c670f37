// Page-test support: records the writes a page sends, and lets chosen
// requests fail with the platform's { message } (in front of the in-process simulator).
import { vi } from "vitest";

export interface Failure {
  method: string;
  path: RegExp;
  status: number;
  message: string;
  /** Fail only this many times (then pass through). */
  times?: number;
}

export interface Write {
  method: string;
  path: string;
  body: unknown;
}

/** Stubs `fetch` over the in-process simulator; undo with vi.unstubAllGlobals(). */
export function stubPlatform(failures: Failure[] = []): Write[] {
  const inner = globalThis.fetch;
  const writes: Write[] = [];
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    const path = new URL(req.url).pathname;
    if (req.method !== "GET") {
      const text = await req.clone().text();
      writes.push({ method: req.method, path, body: text ? JSON.parse(text) : undefined });
    }
    const f = failures.find((x) => x.method === req.method && x.path.test(path) && (x.times ?? 1) > 0);
    if (f) {
      if (f.times !== undefined) f.times -= 1;
      return new Response(JSON.stringify({ message: f.message }), {
        status: f.status,
        headers: { "content-type": "application/json" },
      });
    }
    return inner(req);
  });
  return writes;
}
