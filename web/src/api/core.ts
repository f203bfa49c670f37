// The request core: every call the console makes to the platform goes through
// send(). It forms the URL, adds the user's credentials, serialises the body,
// reads the answer the way the caller asks, checks its shape and turns a
// failure into an error through the caller's error policy. The endpoint
// module, the kit client and the administration and assistant clients are
// policies on it, not copies of it.
import type { Shape } from "@contract/shape.ts";
import { checkShape } from "@contract/shape.ts";
import { resolveApiBase } from "./config";
import { dropEarlyReads, takeEarly } from "./early";
import { noteAnswered, noteUnreachable } from "./reach";

/** Where the credentials of a request come from; installed at boot. */
export interface CredentialSource {
  accessToken(): string | null | undefined | Promise<string | null | undefined>;
  orgId(): string | null | undefined | Promise<string | null | undefined>;
  /**
   * The platform answered 401 to a request that carried `token`. Resolves true
   * when a newer token is in place (the request is sent once more with it),
   * false when there is none (the 401 goes to the caller).
   */
  refused?(token: string): Promise<boolean>;
}

const NO_CREDENTIALS: CredentialSource = { accessToken: () => null, orgId: () => null };
let credentials: CredentialSource = NO_CREDENTIALS;

/** Installs the credentials every request reads at the moment it is sent. */
export function setCredentialSource(source: CredentialSource | null): void {
  credentials = source ?? NO_CREDENTIALS;
}

/** What a failure shows people when the platform could not be reached at all. */
export const UNREACHABLE_TEXT = "无法连接平台,请检查网络或稍后再试。";

/**
 * The platform's own words in a failed answer: its `message` (a list joined
 * with "; "), else `error.message` or a text `error`, else a short plain-text
 * body; a generic line with the status when the body says nothing readable
 * (an HTML error page, an empty body).
 */
export function platformMessage(status: number, text: string): string {
  let body: unknown;
  try {
    body = text ? JSON.parse(text) : undefined;
  } catch {
    body = undefined;
  }
  if (typeof body === "object" && body !== null) {
    const b = body as Record<string, unknown>;
    const words = (v: unknown): string | undefined => {
      if (Array.isArray(v)) v = v.filter((x) => typeof x === "string" && x.trim()).join("; ");
      return typeof v === "string" && v.trim() ? v.trim() : undefined;
    };
    const inner =
      typeof b.error === "object" && b.error !== null ? (b.error as Record<string, unknown>).message : b.error;
    const found = words(b.message) ?? words(inner);
    if (found) return found;
  } else if (body === undefined && text.trim() && text.length <= 300 && !/^\s*</.test(text)) {
    return text.trim();
  }
  return `平台未能完成请求(HTTP ${status})。`;
}

/**
 * Marks an error with the text pages show for it (the kit's `errorText` reads
 * it); the error's own message stays as the client formed it.
 */
export function withReadable<E extends Error>(error: E, readable: string): E {
  Object.defineProperty(error, "readable", { value: readable, enumerable: false, configurable: true });
  return error;
}

/** A failed answer as a policy sees it. */
export interface FailedAnswer {
  status: number;
  statusText: string;
  /** The body as text ("" when it could not be read). */
  text: string;
  /** The path the caller asked for (not the full URL). */
  path: string;
  /** The caller reads text, a blob or nothing: some forms keep the error short. */
  read: Read;
}

/** An answer of the wrong shape. */
export interface WrongShape {
  status: number;
  path: string;
  /** Where and what, for example "[3].token: 应为文本". */
  detail: string;
}

/** How a client turns failures into errors. */
export interface ErrorPolicy {
  failed(answer: FailedAnswer): Error;
  wrongShape(answer: WrongShape): Error;
}

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";
/** "auto": no body is nothing, JSON is parsed, any other text is returned as it is. */
export type Read = "json" | "text" | "blob" | "none" | "auto";

/** A JSON value sent as the body; undefined members are left out, null is sent. */
export type JsonBody = Record<string, unknown> | unknown[];

export interface SendInit<T> {
  method?: Method;
  /** A record or list sent as JSON; FormData, Blob, URLSearchParams and strings go as they are. */
  body?: JsonBody | BodyInit | null;
  headers?: HeadersInit;
  signal?: AbortSignal;
  /** How a success is read (default JSON). */
  read?: Read;
  /** Checked against a JSON answer; a mismatch is the policy's wrong-shape error. */
  shape?: Shape<T>;
  /** Absolute base for relative paths (default: the API base). */
  base?: string;
  /** Credentials for this client instead of the installed source. */
  credentials?: Partial<CredentialSource>;
  /** Send without Authorization and X-Enterprise-Id (sign-in endpoints). */
  anonymous?: boolean;
  /** A JSON answer's head, handed over before the rest of the body has arrived. */
  head?: HeadRead<unknown>;
  policy: ErrorPolicy;
}

/**
 * The head of a JSON answer whose last member is long (a list of a million
 * codes, say): the members before `before`, parsed and handed to `receive` as
 * soon as they have arrived, while the rest still streams in. An answer that
 * does not start that way (another member order, no such member) gives no
 * head; the whole answer is returned either way.
 */
export interface HeadRead<H> {
  /** Name of the long member that comes last. */
  before: string;
  shape?: Shape<H>;
  receive(head: H): void;
}

/** The URL of a path: paths starting with "http" are used as they are. */
export function resolveUrl(path: string, base: string = resolveApiBase()): string {
  if (path.startsWith("http")) return path;
  return `${base}${path.startsWith("/") ? "" : "/"}${path}`;
}

async function safely(read: (() => unknown) | undefined): Promise<string | null> {
  if (!read) return null;
  try {
    const value = await read();
    return typeof value === "string" && value ? value : null;
  } catch {
    // A failing provider counts as no credential.
    return null;
  }
}

/** Headers of `init` plus the credentials of the moment. */
export async function credentialHeaders(
  init?: HeadersInit,
  source: Partial<CredentialSource> = credentials,
): Promise<Headers> {
  const headers = new Headers(init);
  const token = await safely(source.accessToken);
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const orgId = await safely(source.orgId);
  if (orgId) headers.set("X-Enterprise-Id", orgId);
  return headers;
}

function isPassThrough(body: unknown): body is BodyInit {
  return (
    typeof body === "string" ||
    (typeof FormData !== "undefined" && body instanceof FormData) ||
    (typeof Blob !== "undefined" && body instanceof Blob) ||
    (typeof URLSearchParams !== "undefined" && body instanceof URLSearchParams) ||
    body instanceof ArrayBuffer ||
    ArrayBuffer.isView(body)
  );
}

/**
 * Sends with the credentials of the moment; when the platform refuses the
 * token (401) and the source renews it, sends once more with the new one. A
 * 401 means the platform did not act on the request, so the second send is
 * safe for writes too.
 */
export async function withRenewal(
  send: (headers: Headers) => Promise<Response>,
  init?: HeadersInit,
  source: Partial<CredentialSource> = credentials,
): Promise<Response> {
  const headers = await credentialHeaders(init, source);
  const res = await send(headers);
  const token = headers.get("Authorization")?.replace(/^Bearer /, "");
  if (res.status !== 401 || !token || !source.refused) return res;
  const renewed = await source.refused(token).catch(() => false);
  return renewed ? send(await credentialHeaders(init, source)) : res;
}

/** Sends one request and returns the raw response (no status check). */
export async function sendRaw(path: string, init: Omit<SendInit<unknown>, "policy" | "read" | "shape"> = {}) {
  let body: BodyInit | undefined;
  let json = false;
  if (init.body !== undefined && init.body !== null) {
    json = !isPassThrough(init.body);
    body = json ? JSON.stringify(init.body) : (init.body as BodyInit);
  }
  const method = init.method ?? "GET";
  const send = (headers: Headers) => {
    if (json && !headers.has("content-type")) headers.set("content-type", "application/json");
    const url = resolveUrl(path, init.base);
    if (method !== "GET") dropEarlyReads();
    const early = method === "GET" && body === undefined ? takeEarly(url, headers, init.signal) : null;
    if (early) return early;
    return fetch(url, {
      method,
      credentials: "include",
      headers,
      body,
      signal: init.signal,
    });
  };
  try {
    const res = init.anonymous
      ? await send(new Headers(init.headers))
      : await withRenewal(send, init.headers, init.credentials ?? credentials);
    noteAnswered();
    return res;
  } catch (error) {
    // The browser's own rejection goes on unchanged; it only learns how to read to people.
    if (error instanceof Error && error.name !== "AbortError") {
      withReadable(error, UNREACHABLE_TEXT);
      noteUnreachable();
    }
    throw error;
  }
}

async function textOf(res: Response): Promise<string> {
  try {
    return await res.text();
  } catch {
    return "";
  }
}

function parsedOrText(text: string): unknown {
  if (text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// A head further in than this is no head: the rest is read without looking.
const HEAD_WITHIN = 64 * 1024;

function handOverHead(prefix: string, head: HeadRead<unknown>): void {
  let value: unknown;
  try {
    value = JSON.parse(`${prefix.replace(/,\s*$/, "")}}`);
  } catch {
    return;
  }
  if (head.shape && checkShape(head.shape, value) !== null) return;
  head.receive(value);
}

/**
 * Reads a copy of the body only until its head has arrived, hands the head
 * over and lets go of that copy; the whole answer is parsed from the other
 * copy by the browser itself, as res.json() would (reading all of a large
 * body through script would hold its last byte back while the page draws).
 */
async function readHead(body: ReadableStream<Uint8Array>, head: HeadRead<unknown>): Promise<void> {
  const member = new RegExp(`^\\s*\\{[^]*?"${head.before.replace(/[^\w]/g, "")}"\\s*:`);
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let start = "";
  try {
    while (start.length <= HEAD_WITHIN) {
      const { done, value } = await reader.read();
      if (done) return;
      start += decoder.decode(value, { stream: true });
      const found = member.exec(start);
      if (found) {
        handOverHead(start.slice(0, found[0].lastIndexOf(`"${head.before}`)), head);
        return;
      }
    }
  } catch {
    // A broken body fails the whole answer's read; the head has nothing to add.
  } finally {
    void reader.cancel().catch(() => undefined);
  }
}

/**
 * Sends a request and returns the answer read as asked: parsed JSON (checked
 * against `shape` when given), text, a blob, or nothing. 204 is a success with
 * no body whatever the caller reads; a shape that refuses `undefined` turns it
 * into the wrong-shape error, so an endpoint that must answer with data still
 * fails loudly.
 */
export async function send<T>(path: string, init: SendInit<T>): Promise<T> {
  const read = init.read ?? "json";
  const res = await sendRaw(path, init);
  if (!res.ok) {
    const text = await textOf(res);
    throw init.policy.failed({ status: res.status, statusText: res.statusText, text, path, read });
  }
  if (read === "none") return undefined as T;
  if (read === "text") return (await res.text()) as T;
  if (read === "blob") return (await res.blob()) as T;
  let value: unknown;
  if (res.status === 204 || res.status === 205) {
    value = undefined;
  } else if (read === "auto") {
    value = parsedOrText(await res.text());
  } else if (init.head && res.body) {
    const whole = res.clone();
    // The head is handed over before the whole answer is returned, never after it.
    [, value] = await Promise.all([readHead(res.body, init.head), whole.json()]);
  } else {
    // A body that is not JSON raises the browser's own parse error.
    value = await res.json();
  }
  if (init.shape) {
    const problem = checkShape(init.shape, value);
    if (problem !== null) throw init.policy.wrongShape({ status: res.status, path, detail: problem });
  }
  return value as T;
}
