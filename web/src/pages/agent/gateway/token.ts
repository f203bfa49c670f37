// The rights carried by the gateway endpoint's token: a JWT whose payload
// may hold `scopes` (a list) or `scope` (space-separated) and `roles`. The
// page only reads them (the gateway checks the signature).
import { fromBase64Url } from "./base64url";

export interface TokenRights {
  scopes: string[];
  roles: string[];
}

const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((s): s is string => typeof s === "string") : []);

/** Scopes and roles of an endpoint token; an unreadable token gives none. */
export function decodeEndpointToken(token: string | null | undefined): TokenRights {
  const none = { scopes: [], roles: [] };
  const part = token?.split(".")[1];
  if (!part) return none;
  let payload: unknown;
  try {
    payload = JSON.parse(new TextDecoder().decode(fromBase64Url(part)));
  } catch {
    return none;
  }
  if (!payload || typeof payload !== "object" || Array.isArray(payload)) return none;
  const p = payload as Record<string, unknown>;
  const scopes = Array.isArray(p.scopes)
    ? strings(p.scopes)
    : typeof p.scope === "string"
      ? p.scope.split(" ").filter(Boolean)
      : [];
  return { scopes, roles: strings(p.roles) };
}
