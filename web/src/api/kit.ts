// The kit request client used by the header services (identity, notifications).
import { platformRoot, DEFAULT_API_BASE } from "./config";

/** A failed kit call: `status` and the body parsed as JSON (undefined when not JSON). */
export class KitRequestError extends Error {
  readonly status: number;
  readonly responseBody: unknown;
  constructor(message: string, status: number, responseBody: unknown) {
    super(message);
    this.name = "KitRequestError";
    this.status = status;
    this.responseBody = responseBody;
  }
}

export interface ClientOptions {
  /** Platform root (without /api/v1); default the local development platform. */
  baseUrl?: string;
  tokenProvider?: () => Promise<string | null | undefined> | string | null | undefined;
  orgIdProvider?: () => Promise<string | null | undefined> | string | null | undefined;
}

export type KitCall = <T = unknown>(path: string, init?: RequestInit) => Promise<T>;

async function safely(provider: ClientOptions["tokenProvider"]): Promise<string | null> {
  if (!provider) return null;
  try {
    return (await provider()) || null;
  } catch {
    return null;
  }
}

export function createClient({ baseUrl, tokenProvider, orgIdProvider }: ClientOptions = {}): KitCall {
  const root = (baseUrl ?? platformRoot(DEFAULT_API_BASE)).replace(/\/$/, "");
  return async function call<T>(path: string, init: RequestInit = {}): Promise<T> {
    const headers = new Headers(init.headers);
    const token = await safely(tokenProvider);
    if (token) headers.set("Authorization", `Bearer ${token}`);
    const orgId = await safely(orgIdProvider);
    if (orgId) headers.set("X-Enterprise-Id", orgId);
    const hasBody = init.body !== undefined && init.body !== null;
    if (hasBody && !(init.body instanceof FormData) && !headers.has("Content-Type")) {
      headers.set("Content-Type", "application/json");
    }
    const url = path.startsWith("http") ? path : `${root}/api/v1${path}`;
    const res = await fetch(url, { credentials: "include", ...init, headers });
    if (!res.ok) {
      let text = "";
      try {
        text = await res.text();
      } catch {
        text = "";
      }
      let parsed: unknown;
      try {
        parsed = text ? JSON.parse(text) : undefined;
      } catch {
        parsed = undefined;
      }
      throw new KitRequestError(`API ${res.status} ${path}: ${text || res.statusText}`, res.status, parsed);
    }
    if (res.status === 204) return undefined as T;
    return (await res.json()) as T;
  };
}
