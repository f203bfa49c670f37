// Direct platform calls of the packaging, trace and inspection specs: each test
// makes its own codes and events, so tests running side by side never share one.
import { API_BASE, DEMO, SIM_URL } from './fixtures'

let cached: Promise<string> | undefined

/** An access token of the demo administrator (one sign-in per worker). */
export function adminToken(): Promise<string> {
  cached ??= (async () => {
    const res = await fetch(`${API_BASE}/auth/headless-login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ companyName: DEMO.company, username: DEMO.username, password: DEMO.password, productId: 'quorin' }),
    })
    if (!res.ok) throw new Error(`sign-in failed: ${res.status} ${await res.text()}`)
    return ((await res.json()) as { access_token: string }).access_token
  })()
  return cached
}

export async function api<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${API_BASE}${path}`, {
    method,
    headers: { authorization: `Bearer ${await adminToken()}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await res.text()
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`)
  return (text ? JSON.parse(text) : undefined) as T
}

/** Test router of the simulator (not platform API). */
export async function sim<T = unknown>(path: string, body: unknown): Promise<T> {
  const res = await fetch(`${SIM_URL}/__sim${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  })
  if (!res.ok) throw new Error(`sim ${path}: ${res.status} ${await res.text()}`)
  return (await res.json()) as T
}

/** Fresh blank codes of a new batch. */
export async function issueCodes(count: number): Promise<{ batchId: string; tokens: string[] }> {
  return api('POST', '/quorin/codes/batch', { segmentPrefix: 'C3', count, idempotencyKey: crypto.randomUUID(), label: 'e2e' })
}

export const children = async (token: string) =>
  (await api<{ token: string }[]>('GET', `/quorin/packages/${token}/children`)).map((n) => n.token)
