// Direct platform calls of the code pages' specs. Each test makes its own
// batch (with a label of its own), so specs running side by side never share codes.
import { API_BASE, DEMO, SIM_URL } from './fixtures'

let token: Promise<string> | undefined

function adminToken(): Promise<string> {
  token ??= (async () => {
    const res = await fetch(`${API_BASE}/auth/headless-login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ companyName: DEMO.company, username: DEMO.username, password: DEMO.password, productId: 'quorin' }),
    })
    if (!res.ok) throw new Error(`sign-in failed: ${res.status}`)
    return ((await res.json()) as { access_token: string }).access_token
  })()
  return token
}

export async function platform<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${API_BASE}${path}`, {
    method,
    headers: { authorization: `Bearer ${await adminToken()}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await res.text()
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`)
  return (text ? JSON.parse(text) : undefined) as T
}

/** A consumer scan, through the simulator's test router. */
export async function consumerScan(code: string, extra: Record<string, unknown> = {}) {
  const res = await fetch(`${SIM_URL}/__sim/codes/scan`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ token: code, ...extra }),
  })
  if (!res.ok) throw new Error(`scan: ${res.status} ${await res.text()}`)
  return res.json()
}

export interface Issued {
  batchId: string
  tokens: string[]
}

export function issueBlank(count: number, label: string): Promise<Issued> {
  return platform('POST', '/quorin/codes/batch', { segmentPrefix: 'C3', count, idempotencyKey: crypto.randomUUID(), label })
}

export function uniqueLabel(what: string): string {
  return `e2e-${what}-${Math.random().toString(36).slice(2, 8)}`
}

export interface BatchRow {
  batchId: string
  label?: string
  count: number
  byStatus: Record<string, number>
}

export async function batchesLabelled(label: string): Promise<BatchRow[]> {
  return (await platform<BatchRow[]>('GET', '/quorin/codes/batches')).filter((b) => b.label === label)
}
