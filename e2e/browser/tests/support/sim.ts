// The simulator's test router (not platform API), reached from the test
// process: no browser origin, so the router answers.
import { SIM_URL } from "./env.ts";

export async function sim<T = unknown>(path: string, body?: unknown, method = "POST"): Promise<T> {
  const res = await fetch(`${SIM_URL}/__sim${path}`, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`sim ${path}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

/** A consumer scan, as the scan domain would receive it. */
export const consumerScan = (code: string, extra: Record<string, unknown> = {}) =>
  sim("/codes/scan", { token: code, ...extra });
