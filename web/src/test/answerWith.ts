// Serves a fixed JSON answer for one endpoint in front of whatever fetch is
// installed (the in-process simulator), to see how a page takes an answer of
// the wrong shape. Everything else goes through unchanged.
import { vi } from "vitest";

export interface FixedAnswer {
  /** Requests answered so far. */
  readonly served: number;
  /** From now on the endpoint answers normally again. */
  restore(): void;
}

/** Answers `method` requests whose path ends with `pathEnd` with `body` (status 200). */
export function answerWith(method: string, pathEnd: string | RegExp, body: unknown): FixedAnswer {
  const inner = globalThis.fetch;
  let active = true;
  let served = 0;
  const matches = (p: string) => (typeof pathEnd === "string" ? p.endsWith(pathEnd) : pathEnd.test(p));
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (active && req.method === method && matches(new URL(req.url).pathname)) {
      served += 1;
      return new Response(JSON.stringify(body), { status: 200, headers: { "content-type": "application/json" } });
    }
    return inner(req);
  });
  return {
    get served() {
      return served;
    },
    restore: () => {
      active = false;
    },
  };
}
