// Direct platform calls of the page specs, as the demo administrator. Each
// test makes its own codes and events (with a label of its own where it looks
// batches up), so specs running side by side never share one.
import { API_BASE, DEMO } from "./env.ts";

let cached: Promise<string> | undefined;

/** An access token of the demo administrator (one sign-in per worker). */
export function adminToken(): Promise<string> {
  cached ??= (async () => {
    const res = await fetch(`${API_BASE}/auth/headless-login`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        companyName: DEMO.company,
        username: DEMO.username,
        password: DEMO.password,
        productId: "quorin",
      }),
    });
    if (!res.ok) throw new Error(`sign-in failed: ${res.status} ${await res.text()}`);
    return ((await res.json()) as { access_token: string }).access_token;
  })();
  return cached;
}

export async function api<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${API_BASE}${path}`, {
    method,
    headers: {
      authorization: `Bearer ${await adminToken()}`,
      ...(body === undefined ? {} : { "content-type": "application/json" }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return (text ? JSON.parse(text) : undefined) as T;
}

export interface Issued {
  batchId: string;
  tokens: string[];
}

/** Fresh blank codes of a new batch. */
export function issueCodes(count: number, label = "e2e"): Promise<Issued> {
  return api("POST", "/quorin/codes/batch", { segmentPrefix: "C3", count, idempotencyKey: crypto.randomUUID(), label });
}

export function uniqueLabel(what: string): string {
  return `e2e-${what}-${Math.random().toString(36).slice(2, 8)}`;
}

export interface BatchRow {
  batchId: string;
  label?: string;
  count: number;
  byStatus: Record<string, number>;
}

export async function batchesLabelled(label: string): Promise<BatchRow[]> {
  return (await api<BatchRow[]>("GET", "/quorin/codes/batches")).filter((b) => b.label === label);
}

export const children = async (token: string) =>
  (await api<{ token: string }[]>("GET", `/quorin/packages/${token}/children`)).map((n) => n.token);
