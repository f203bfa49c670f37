// The endpoint module's policy on the request core: one small function per
// platform endpoint, built from these helpers. A family file looks like
//
//   export const listCodes = (f: CodeFilter, signal?: AbortSignal) =>
//     getJson(withQuery("/quorin/codes", f), { signal, shape: codeList })
//   export const voidCode = (token: string, reason?: string) =>
//     postJson<Code>(path`/quorin/codes/${token}/void`, reason ? { reason } : {})
//
// Failures throw QuorinApiError ("quorin API {status}: {first 200 chars}").
import type { Shape } from "@contract/shape.ts";
import { productCatalogBase, resolveApiBase } from "./config";
import { platformMessage, send, withReadable, type ErrorPolicy, type HeadRead, type Method, type Read } from "./core";

export type { Method } from "./core";

/** Error of the endpoint modules; `message` is what pages show. */
export class QuorinApiError extends Error {
  readonly status: number;
  constructor(status: number, text?: string) {
    super(text === undefined ? `quorin API ${status}` : `quorin API ${status}: ${text}`);
    this.name = "QuorinApiError";
    this.status = status;
  }
}

/** An answer whose shape is not what the page expects: shown like any failure. */
export class QuorinShapeError extends QuorinApiError {
  readonly detail: string;
  constructor(status: number, path: string, detail: string) {
    super(status, `平台答复格式不符 (${path.split("?")[0]}: ${detail})`);
    this.name = "QuorinShapeError";
    this.detail = detail;
  }
}

const BODY_LIMIT = 200;

/**
 * Long form for JSON endpoints, short form for text, blob and no-body ones;
 * either way pages show the platform's own message.
 */
export const endpointPolicy: ErrorPolicy = {
  failed: ({ status, text, read }) =>
    withReadable(
      read === "json" ? new QuorinApiError(status, text.slice(0, BODY_LIMIT)) : new QuorinApiError(status),
      platformMessage(status, text),
    ),
  wrongShape: ({ status, path, detail }) => {
    const error = new QuorinShapeError(status, path, detail);
    return withReadable(error, error.message.replace(/^quorin API \d+: /, ""));
  },
};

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

/** A JSON body: optional (undefined) keys are left out; an explicit null is sent. */
export function jsonBody(record: Record<string, unknown>): string {
  return JSON.stringify(record);
}

/** Absolute URL under the shared product catalogue (`/products...`). */
export function catalogUrl(p: string): string {
  return `${productCatalogBase(resolveApiBase())}${p}`;
}

export interface CallInit<T = unknown> {
  /** Record sent as JSON (undefined keys left out). */
  body?: Record<string, unknown> | unknown[];
  signal?: AbortSignal;
  /** Shape the answer must have; a mismatch is an error, never a crash later. */
  shape?: Shape<T>;
  /** The answer's head, handed over while its long last member still arrives. */
  head?: HeadRead<unknown>;
}

function call<T>(method: Method, p: string, read: Read, init: CallInit<T> = {}): Promise<T> {
  return send<T>(p, {
    method,
    read,
    body: init.body,
    headers: init.body !== undefined ? { "content-type": "application/json" } : undefined,
    signal: init.signal,
    shape: init.shape,
    head: init.head,
    policy: endpointPolicy,
  });
}

/** Calls an endpoint and returns its parsed JSON (nothing for 204). */
export function callJson<T>(method: Method, p: string, init: CallInit<T> = {}): Promise<T> {
  return call<T>(method, p, "json", init);
}

type NoBody<T> = Omit<CallInit<T>, "body">;

export const getJson = <T>(p: string, init?: NoBody<T>) => callJson<T>("GET", p, init);
export const postJson = <T>(p: string, body: Record<string, unknown> = {}, init?: NoBody<T>) =>
  callJson<T>("POST", p, { ...init, body });
export const putJson = <T>(p: string, body: Record<string, unknown> = {}, init?: NoBody<T>) =>
  callJson<T>("PUT", p, { ...init, body });
export const patchJson = <T>(p: string, body: Record<string, unknown> = {}, init?: NoBody<T>) =>
  callJson<T>("PATCH", p, { ...init, body });
export const deleteJson = <T>(p: string, init?: NoBody<T>) => callJson<T>("DELETE", p, init);

/** For endpoints that answer success with no body: nothing is parsed; short error form. */
export function callNoContent(method: Method, p: string, init: Omit<CallInit, "shape"> = {}): Promise<void> {
  return call<void>(method, p, "none", init);
}

/** Text answers (CSV exports); short error form. */
export function getText(p: string, init?: Omit<CallInit, "body" | "shape">): Promise<string> {
  return call<string>("GET", p, "text", init);
}

/** Binary answers (archives); short error form. */
export function getBlob(p: string, init?: Omit<CallInit, "body" | "shape">): Promise<Blob> {
  return call<Blob>("GET", p, "blob", init);
}
