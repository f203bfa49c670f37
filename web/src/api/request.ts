// The authorised request: fetch plus the user's credentials. It returns the
// raw response and checks no status; the policies on the request core
// interpret it.
import { resolveApiBase, type ApiBaseOptions } from "./config";
import { credentialHeaders, resolveUrl, sendRaw, withRenewal } from "./core";
import { dropEarlyReads, takeEarly } from "./early";

/** Absolute URL for a path: paths starting with "http" are used as they are. */
export function apiUrl(path: string, options: ApiBaseOptions = {}): string {
  return resolveUrl(path, resolveApiBase(options));
}

/** Headers of `init` plus `Authorization` and `X-Enterprise-Id` from the installed credentials. */
export const authHeaders = (init?: HeadersInit): Promise<Headers> => credentialHeaders(init);

export async function request(path: string, init: RequestInit = {}, options: ApiBaseOptions = {}): Promise<Response> {
  // Credentials are read at each send, so a request sent after a renewal carries the new token.
  const gets = (init.method ?? "GET").toUpperCase() === "GET";
  return withRenewal((headers) => {
    const url = apiUrl(path, options);
    if (!gets) dropEarlyReads();
    const early = gets && init.body == null ? takeEarly(url, headers, init.signal) : null;
    return early ?? fetch(url, { credentials: "include", ...init, headers });
  }, init.headers);
}

export { sendRaw };
