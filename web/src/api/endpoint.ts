// Helpers for the endpoint modules (src/api/<family>.ts): one small function
// per platform endpoint, built from these. A family file looks like
//
//   export const listCodes = (f: { status?: string; limit?: number }) =>
//     getJson<CodePage>(withQuery('/quorin/codes', f))
//   export const voidCode = (token: string, reason?: string) =>
//     postJson<Code>(path`/quorin/codes/${token}/void`, reason ? { reason } : {})
//
// Failures throw QuorinApiError ("quorin API {status}: {first 200 chars}").
import { productCatalogBase, resolveApiBase } from "./config";
import { request } from "./request";

/** Error of the endpoint modules; `message` is what pages show. */
export class QuorinApiError extends Error {
  readonly status: number;
  constructor(status: number, text?: string) {
    super(text === undefined ? `quorin API ${status}` : `quorin API ${status}: ${text}`);
    this.name = "QuorinApiError";
    this.status = status;
  }
}

/**
 * Tagged template that URL-encodes every interpolated value as one path segment:
 * path`/quorin/codes/${token}/scans`.
 */
export function path(strings: TemplateStringsArray, ...values: Array<string | number>): string {
  let out = strings[0] ?? "";
  values.forEach((value, i) => {
    out += encodeURIComponent(String(value)) + (strings[i + 1] ?? "");
  });
  return out;
}

export type QueryValue = string | number | boolean | null | undefined;
export type Query = Record<string, QueryValue | readonly QueryValue[]>;

function isSet(value: QueryValue): value is string | number | boolean {
  // 0 and false are values; only absent and empty filters are left out.
  return value !== undefined && value !== null && value !== "";
}

/** Appends the set filters as a standard query string (arrays repeat the key). */
export function withQuery(base: string, query?: Query): string {
  if (!query) return base;
  const params = new URLSearchParams();
  for (const [key, raw] of Object.entries(query)) {
    const values: readonly QueryValue[] = Array.isArray(raw) ? raw : [raw as QueryValue];
    for (const value of values) if (isSet(value)) params.append(key, String(value));
  }
  const qs = params.toString();
  if (!qs) return base;
  return `${base}${base.includes("?") ? "&" : "?"}${qs}`;
}

/** A JSON body with optional (undefined or null) keys left out. */
export function jsonBody(record: Record<string, unknown>): string {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(record)) if (value !== undefined && value !== null) out[key] = value;
  return JSON.stringify(out);
}

/** Absolute URL under the shared product catalogue (`/products...`). */
export function catalogUrl(p: string): string {
  return `${productCatalogBase(resolveApiBase())}${p}`;
}

const BODY_LIMIT = 200;

async function bodyText(res: Response): Promise<string> {
  try {
    return await res.text();
  } catch {
    return "";
  }
}

/** Throws the long-form error (status and start of the body) for a failed response. */
export async function ensureOk(res: Response): Promise<Response> {
  if (res.ok) return res;
  throw new QuorinApiError(res.status, (await bodyText(res)).slice(0, BODY_LIMIT));
}

/** Throws the short-form error ("quorin API {status}") for a failed response. */
export function ensureOkShort(res: Response): Response {
  if (res.ok) return res;
  throw new QuorinApiError(res.status);
}

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

export interface CallInit {
  /** Record sent as JSON (optional keys left out). */
  body?: Record<string, unknown>;
  signal?: AbortSignal;
}

function init(method: Method, call: CallInit = {}): RequestInit {
  const out: RequestInit = { method, signal: call.signal };
  if (call.body !== undefined) {
    out.body = jsonBody(call.body);
    out.headers = { "content-type": "application/json" };
  }
  return out;
}

/** Calls an endpoint and returns its parsed JSON. */
export async function callJson<T>(method: Method, p: string, call: CallInit = {}): Promise<T> {
  const res = await ensureOk(await request(p, init(method, call)));
  return (await res.json()) as T;
}

export const getJson = <T>(p: string, call?: Omit<CallInit, "body">) => callJson<T>("GET", p, call);
export const postJson = <T>(p: string, body: Record<string, unknown> = {}, call?: Omit<CallInit, "body">) =>
  callJson<T>("POST", p, { ...call, body });
export const putJson = <T>(p: string, body: Record<string, unknown> = {}, call?: Omit<CallInit, "body">) =>
  callJson<T>("PUT", p, { ...call, body });
export const patchJson = <T>(p: string, body: Record<string, unknown> = {}, call?: Omit<CallInit, "body">) =>
  callJson<T>("PATCH", p, { ...call, body });

/** For endpoints that answer success with no body: nothing is parsed; short error form. */
export async function callNoContent(method: Method, p: string, call: CallInit = {}): Promise<void> {
  ensureOkShort(await request(p, init(method, call)));
}

/** Text answers (CSV exports); short error form. */
export async function getText(p: string, call?: Omit<CallInit, "body">): Promise<string> {
  return ensureOkShort(await request(p, init("GET", call))).text();
}

/** Binary answers (archives); short error form. */
export async function getBlob(p: string, call?: Omit<CallInit, "body">): Promise<Blob> {
  return ensureOkShort(await request(p, init("GET", call))).blob();
}
