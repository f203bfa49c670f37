/**
 * Scope list and permission snapshot derived from the session's token set.
 * Membership is exact: no wildcards, no implied scopes.
 */

export interface TokenSetLike {
  accessToken?: string | null;
  scopes?: string[] | null;
}

export interface PermissionSnapshot {
  scopes: Set<string>;
  roles: Set<string>;
  isPlatformAdmin: boolean;
  hasPlatformOpenclaw: boolean;
  hasEnterprise: boolean;
  has(scope: string): boolean;
  hasAny(...scopes: string[]): boolean;
}

/** Decodes the payload (second dot-separated part) of a JWT; undefined on any failure. */
export function decodeTokenPayload(token: string | null | undefined): Record<string, unknown> | undefined {
  if (!token) return undefined;
  const part = token.split(".")[1];
  if (!part) return undefined;
  try {
    let b64 = part.replace(/-/g, "+").replace(/_/g, "/");
    while (b64.length % 4 !== 0) b64 += "=";
    const bin = atob(b64);
    const bytes = Uint8Array.from(bin, (c) => c.charCodeAt(0));
    const value: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return value && typeof value === "object" && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

function stringList(value: unknown): string[] | undefined {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : undefined;
}

/** Stored scopes when present, else the token's `scopes` array or space-separated `scope`. */
export function scopeList(tokens: TokenSetLike | null | undefined): string[] {
  if (!tokens || !tokens.accessToken) return [];
  if (Array.isArray(tokens.scopes)) return tokens.scopes.slice();
  const payload = decodeTokenPayload(tokens.accessToken);
  if (!payload) return [];
  const arr = stringList(payload.scopes);
  if (arr) return arr;
  if (typeof payload.scope === "string") return payload.scope.split(" ").filter((s) => s.length > 0);
  return [];
}

export function permissionSnapshot(tokens: TokenSetLike | null | undefined): PermissionSnapshot {
  const scopes = new Set(scopeList(tokens));
  const payload = tokens?.accessToken ? decodeTokenPayload(tokens.accessToken) : undefined;
  const orgRoles = payload ? stringList(payload.organization_roles) : undefined;
  const roles = new Set(orgRoles ?? (payload ? stringList(payload.roles) : undefined) ?? []);
  const hasEnterprise = payload
    ? typeof payload.organization_id === "string" ||
      typeof payload.org_id === "string" ||
      (orgRoles !== undefined && orgRoles.length > 0)
    : false;
  const isPlatformAdmin = roles.has("platform_admin") || scopes.has("platform:openclaw:admin");
  return {
    scopes,
    roles,
    isPlatformAdmin,
    hasPlatformOpenclaw:
      isPlatformAdmin || scopes.has("platform:openclaw:manage") || scopes.has("platform:openclaw:read"),
    hasEnterprise,
    has: (scope) => scopes.has(scope),
    hasAny: (...wanted) => wanted.some((s) => scopes.has(s)),
  };
}

/** False with no access token or no scopes; otherwise any-of membership. */
export function hasAnyScopeFor(tokens: TokenSetLike | null | undefined, ...required: string[]): boolean {
  if (!tokens?.accessToken) return false;
  const snapshot = permissionSnapshot(tokens);
  if (snapshot.scopes.size === 0) return false;
  return snapshot.hasAny(...required);
}
