// The enterprise administration console's own request client: a policy on the
// request core with the console's base URL, token provider and enterprise id.
// Failures are EnterpriseAdminApiError values carrying the HTTP status, the
// platform's error code and its text.
import type { Shape } from "@contract/shape.ts";
import { isRecord } from "@contract/shape.ts";
import { send, sendRaw, type ErrorPolicy, type JsonBody, type Method } from "../core";

export class EnterpriseAdminApiError extends Error {
  readonly status: number;
  readonly code: string;
  constructor(status: number, code: string, message: string) {
    super(message);
    this.name = "EnterpriseAdminApiError";
    this.status = status;
    this.code = code;
  }
}

function parsedBody(text: string): Record<string, unknown> {
  try {
    const v: unknown = JSON.parse(text);
    return isRecord(v) ? v : {};
  } catch {
    return {};
  }
}

const nonEmpty = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

/**
 * The platform's error body: `message` (a list joined with "; "), the code from
 * `error.code`, `code` or a text `error`, and the text from `error.message`,
 * else the message, else the status text.
 */
export const adminPolicy: ErrorPolicy = {
  failed: ({ status, statusText, text }) => {
    const body = parsedBody(text);
    const message = Array.isArray(body.message) ? body.message.map(String).join("; ") : nonEmpty(body.message);
    const error = body.error;
    const code =
      (isRecord(error) ? nonEmpty(error.code) : undefined) ?? nonEmpty(body.code) ?? nonEmpty(error) ?? "UNKNOWN";
    const errorText = isRecord(error) ? nonEmpty(error.message) : undefined;
    return new EnterpriseAdminApiError(status, code, errorText ?? message ?? (statusText || `HTTP ${status}`));
  },
  wrongShape: ({ status, path, detail }) =>
    new EnterpriseAdminApiError(status, "BAD_SHAPE", `平台答复格式不符 (${path.split("?")[0]}: ${detail})`),
};

/**
 * An endpoint that is newer than some server builds answers 404 or 501 where
 * it is missing; `alsoMethodAndText` also counts 405 and a "not found" text.
 */
export function isEndpointUnavailable(error: unknown, alsoMethodAndText = false): boolean {
  if (!(error instanceof EnterpriseAdminApiError)) return false;
  if (error.status === 404 || error.status === 501) return true;
  return alsoMethodAndText && (error.status === 405 || /not found/i.test(error.message));
}

export interface RequestOptions<T> {
  shape?: Shape<T>;
  signal?: AbortSignal;
  headers?: HeadersInit;
}

export interface EnterpriseAdminApi {
  readonly baseUrl: string;
  readonly enterpriseId: string | undefined;
  get<T = unknown>(path: string, options?: RequestOptions<T>): Promise<T>;
  post<T = unknown>(path: string, body?: JsonBody | FormData, options?: RequestOptions<T>): Promise<T>;
  patch<T = unknown>(path: string, body?: JsonBody | FormData, options?: RequestOptions<T>): Promise<T>;
  put<T = unknown>(path: string, body?: JsonBody | FormData, options?: RequestOptions<T>): Promise<T>;
  delete<T = unknown>(path: string, options?: RequestOptions<T>): Promise<T>;
  /** The unparsed response, with the same credentials. */
  fetch(
    path: string,
    init?: { method?: Method; body?: JsonBody | BodyInit | null; headers?: HeadersInit },
  ): Promise<Response>;
}

export interface AdminClientOptions {
  /** The API base (ending in /api/v1); one trailing "/" is dropped. */
  baseUrl: string;
  tokenProvider: () => string | null | undefined;
  enterpriseId?: string | null;
}

export function createEnterpriseAdminApi({
  baseUrl,
  tokenProvider,
  enterpriseId,
}: AdminClientOptions): EnterpriseAdminApi {
  const base = baseUrl.endsWith("/") ? baseUrl.slice(0, -1) : baseUrl;
  const eid = enterpriseId || undefined;
  const credentials = { accessToken: tokenProvider, orgId: () => eid };
  const call = <T>(
    method: Method,
    path: string,
    body: JsonBody | FormData | undefined,
    options: RequestOptions<T> = {},
  ) =>
    send<T>(path, {
      method,
      body,
      headers: options.headers,
      signal: options.signal,
      shape: options.shape,
      read: "auto",
      base,
      credentials,
      policy: adminPolicy,
    });
  return {
    baseUrl: base,
    enterpriseId: eid,
    get: (path, options) => call("GET", path, undefined, options),
    post: (path, body, options) => call("POST", path, body, options),
    patch: (path, body, options) => call("PATCH", path, body, options),
    put: (path, body, options) => call("PUT", path, body, options),
    delete: (path, options) => call("DELETE", path, undefined, options),
    fetch: (path, init = {}) => sendRaw(path, { ...init, base, credentials }),
  };
}
