// A member's effective permissions, resolved by the platform.
import { queryOptions } from "@tanstack/react-query";
import { effectivePermissions, type EffectivePermissions } from "@contract/admin/effective-permissions.ts";
import { withQuery } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

export type { EffectivePermissions };

/** The member's role keys go along (the platform resolves from its own records and may ignore them). */
export const fetchEffectivePermissions = (
  api: EnterpriseAdminApi,
  userId: string,
  roleKeys: readonly string[],
  signal?: AbortSignal,
) =>
  api.get(
    withQuery("/enterprise-admin/effective-permissions", {
      userId,
      roles: roleKeys.length ? roleKeys.join(",") : undefined,
    }),
    { shape: effectivePermissions, signal },
  );

export const effectivePermissionKeys = {
  all: adminFamily("effective-permissions"),
  member: (eid: string, userId: string, roleKeys: readonly string[]) =>
    [...adminFamily("effective-permissions"), eid, userId, roleKeys.join(",")] as const,
};

export const effectivePermissionQueries = {
  member: (api: EnterpriseAdminApi, eid: string, userId: string, roleKeys: readonly string[]) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: effectivePermissionKeys.member(eid, userId, roleKeys),
      queryFn: ({ signal }) => fetchEffectivePermissions(api, userId, roleKeys, signal),
      staleTime: 15_000,
      retry: false,
    }),
};

/** The effective tier shown for a member: the smallest per-module tier, none when there is none. */
export function effectiveDataTier(perms: Pick<EffectivePermissions, "dataScopePerModule">): number | undefined {
  const tiers = Object.values(perms.dataScopePerModule).filter((t) => typeof t === "number");
  return tiers.length ? Math.min(...tiers) : undefined;
}

/** An answer that resolved nothing at all. */
export function isEmptyPermissions(p: EffectivePermissions): boolean {
  return !p.scopes.length && !p.modules.length && !p.shops.length && !p.sources.length;
}
