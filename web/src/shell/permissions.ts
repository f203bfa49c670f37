/**
 * Permission snapshot of the signed-in user. Membership is exact: no
 * wildcards, no implied scopes. The scope list itself comes from the session
 * client (stored scopes, else the token's).
 */
import { useMemo } from "react";
import { decodeTokenPayload, scopeList, useAuth } from "../session";

export interface PermissionSnapshot {
  scopes: Set<string>;
  roles: Set<string>;
  isPlatformAdmin: boolean;
  hasPlatformOpenclaw: boolean;
  hasEnterprise: boolean;
  has(scope: string): boolean;
  hasAny(...scopes: string[]): boolean;
}

function stringList(value: unknown): string[] | undefined {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : undefined;
}

export function permissionSnapshot(accessToken: string | null | undefined, scopes: string[]): PermissionSnapshot {
  const scopeSet = new Set(accessToken ? scopes : []);
  const payload = accessToken ? decodeTokenPayload(accessToken) : null;
  const orgRoles = payload ? stringList(payload.organization_roles) : undefined;
  const roles = new Set(orgRoles ?? (payload ? stringList(payload.roles) : undefined) ?? []);
  const hasEnterprise = payload
    ? typeof payload.organization_id === "string" ||
      typeof payload.org_id === "string" ||
      (orgRoles !== undefined && orgRoles.length > 0)
    : false;
  const isPlatformAdmin = roles.has("platform_admin") || scopeSet.has("platform:openclaw:admin");
  return {
    scopes: scopeSet,
    roles,
    isPlatformAdmin,
    hasPlatformOpenclaw:
      isPlatformAdmin || scopeSet.has("platform:openclaw:manage") || scopeSet.has("platform:openclaw:read"),
    hasEnterprise,
    has: (scope) => scopeSet.has(scope),
    hasAny: (...wanted) => wanted.some((s) => scopeSet.has(s)),
  };
}

/** False with no access token or an empty scope list; otherwise any-of membership. */
export function hasAnyScopeWith(accessToken: string | null | undefined, scopes: string[], required: string[]): boolean {
  if (!accessToken || scopes.length === 0) return false;
  return permissionSnapshot(accessToken, scopes).hasAny(...required);
}

/** Snapshot for pages; recomputed when the access token or the scope list changes. */
export function usePermissions(): PermissionSnapshot {
  const { tokens } = useAuth();
  const token = tokens?.accessToken ?? null;
  const scopes = token ? scopeList() : [];
  const key = `${token ?? ""}|${scopes.join(",")}`;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => permissionSnapshot(token, scopes), [key]);
}
