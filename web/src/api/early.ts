// Reads sent at a signed-in start before the console's code has loaded: the
// page at the address says which (its `<Name>Page.reads.ts`), a script inlined
// into the page sends them at once, and the request core hands each answer to
// the first request for the same URL with the same credentials. That script
// is bundled apart from the console, so the reads are kept on the window (one
// registry for both copies of this module), not in a module variable.

/** How long an early answer waits for its request; past that the request asks afresh. */
export const EARLY_FRESH_MS = 10_000;

interface EarlyRead {
  answer: Promise<Response>;
  credentials: string;
  sentAt: number;
}

const REGISTRY = Symbol.for("pelkor.earlyReads");
const registry = globalThis as typeof globalThis & { [REGISTRY]?: Map<string, EarlyRead> };
const reads = (registry[REGISTRY] ??= new Map<string, EarlyRead>());

const cancelBody = (answer: Promise<Response>) => answer.then((res) => res.body?.cancel()).catch(() => undefined);

const credentialsOf = (headers: Headers) =>
  `${headers.get("Authorization") ?? ""}\n${headers.get("X-Enterprise-Id") ?? ""}`;

/** Sends a GET of `url` now, for the first request that asks for it with the same credentials. */
export function sendEarly(url: string, token: string, orgId: string): void {
  if (reads.has(url)) return;
  const headers = new Headers({ Authorization: `Bearer ${token}` });
  if (orgId) headers.set("X-Enterprise-Id", orgId);
  const answer = fetch(url, { credentials: "include", headers });
  const read = { answer, credentials: credentialsOf(headers), sentAt: Date.now() };
  reads.set(url, read);
  // A failed send is the taker's to see. An answer nobody took in time is dropped.
  answer.catch(() => undefined);
  setTimeout(() => {
    if (reads.get(url) !== read) return;
    reads.delete(url);
    void cancelBody(answer);
  }, EARLY_FRESH_MS);
}

/**
 * Drops every early answer: the console is about to change something on the
 * platform, and an answer from before the change must not be shown after it.
 */
export function dropEarlyReads(): void {
  for (const read of reads.values()) void cancelBody(read.answer);
  reads.clear();
}

/** How many early answers wait for their request. */
export function earlyReadsWaiting(): number {
  return reads.size;
}

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

/**
 * The early answer for a GET of `url` sent with `headers`, taken (it serves
 * one request), or null: none was sent, it is older than EARLY_FRESH_MS, or
 * it went with other credentials (a renewal since, another organisation).
 * An aborted `signal` rejects the wait as fetch would.
 */
export function takeEarly(url: string, headers: Headers, signal?: AbortSignal | null): Promise<Response> | null {
  const read = reads.get(url);
  if (!read) return null;
  reads.delete(url);
  if (Date.now() - read.sentAt > EARLY_FRESH_MS || read.credentials !== credentialsOf(headers)) return null;
  if (!signal) return read.answer;
  if (signal.aborted) return Promise.reject(abortError(signal));
  return new Promise<Response>((resolve, reject) => {
    const onAbort = () => reject(abortError(signal));
    signal.addEventListener("abort", onAbort, { once: true });
    read.answer.then(resolve, reject).finally(() => signal.removeEventListener("abort", onAbort));
  });
}

/** Tests: forgets every early read. */
export function resetEarlyReads(): void {
  reads.clear();
}
