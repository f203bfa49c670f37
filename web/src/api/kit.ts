// The kit request client used by the header services (identity, notifications):
// a policy on the request core with its own base and credential providers.
import { platformRoot, DEFAULT_API_BASE } from "./config";
import { platformMessage, send, withReadable, type ErrorPolicy } from "./core";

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

function parsed(text: string): unknown {
  try {
    return text ? JSON.parse(text) : undefined;
  } catch {
    return undefined;
  }
}

export const kitPolicy: ErrorPolicy = {
  failed: ({ status, statusText, text, path }) =>
    withReadable(
      new KitRequestError(`API ${status} ${path}: ${text || statusText}`, status, parsed(text)),
      platformMessage(status, text),
    ),
  wrongShape: ({ status, path, detail }) =>
    withReadable(
      new KitRequestError(`API ${status} ${path}: 平台答复格式不符 (${detail})`, status, undefined),
      `平台答复格式不符 (${detail})`,
    ),
};

type Provider = () => Promise<string | null | undefined> | string | null | undefined;

export interface ClientOptions {
  /** Platform root (without /api/v1); default the local development platform. */
  baseUrl?: string;
  tokenProvider?: Provider;
  orgIdProvider?: Provider;
}

export type KitCall = <T = unknown>(path: string, init?: RequestInit) => Promise<T>;

export function createClient({ baseUrl, tokenProvider, orgIdProvider }: ClientOptions = {}): KitCall {
  const root = (baseUrl ?? platformRoot(DEFAULT_API_BASE)).replace(/\/$/, "");
  const credentials = { accessToken: tokenProvider ?? (() => null), orgId: orgIdProvider ?? (() => null) };
  return function call<T>(path: string, init: RequestInit = {}): Promise<T> {
    const headers = new Headers(init.headers);
    const body = init.body ?? undefined;
    // A body string is JSON unless the caller says otherwise; multipart sets its own type.
    if (body !== undefined && !(body instanceof FormData) && !headers.has("Content-Type")) {
      headers.set("Content-Type", "application/json");
    }
    return send<T>(path, {
      method: (init.method?.toUpperCase() ?? "GET") as "GET",
      body,
      headers,
      signal: init.signal ?? undefined,
      base: `${root}/api/v1`,
      credentials,
      policy: kitPolicy,
    });
  };
}
