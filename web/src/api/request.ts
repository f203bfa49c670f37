// The authorised request: fetch plus the user's credentials. It returns the
// raw response and checks no status; the endpoint helpers interpret it.
import { currentAccessToken, currentOrgId } from "../session/client";
import { resolveApiBase, type ApiBaseOptions } from "./config";

/** Absolute URL for a path: paths starting with "http" are used as they are. */
export function apiUrl(path: string, options: ApiBaseOptions = {}): string {
  if (path.startsWith("http")) return path;
  return `${resolveApiBase(options)}${path.startsWith("/") ? "" : "/"}${path}`;
}

/** Headers of `init` plus `Authorization` and `X-Enterprise-Id` from the current session. */
export function authHeaders(init?: HeadersInit): Headers {
  const headers = new Headers(init);
  const token = currentAccessToken();
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const orgId = currentOrgId();
  if (orgId) headers.set("X-Enterprise-Id", orgId);
  return headers;
}

export function request(path: string, init: RequestInit = {}, options: ApiBaseOptions = {}): Promise<Response> {
  // Tokens are read now, so a request sent after a renewal carries the new one.
  const headers = authHeaders(init.headers);
  return fetch(apiUrl(path, options), { credentials: "include", ...init, headers });
}
