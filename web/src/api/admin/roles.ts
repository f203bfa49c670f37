// The enterprise's roles as the roles page administers them, shop options and
// the shops granted to a role.
import { queryOptions } from "@tanstack/react-query";
import {
  adminRoleList,
  roleResourceGrantList,
  type AdminRoleReply,
  type RoleResourceGrant,
} from "@contract/admin/roles.ts";
import { shopPage } from "@contract/admin/shops.ts";
import { isTier, retiredRole, type RetiredTemplate } from "@contract/admin/permissions/index.ts";
import { path, withQuery } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

export type { RoleResourceGrant };

export interface AdminRole {
  id: string;
  /** The immutable key. */
  name: string;
  label: string;
  description: string;
  isSystem: boolean;
  category?: string;
  iconName?: string;
  dataScope: number;
  sensitiveFieldsExcluded: string[];
  scopes: string[];
  resourceGrantCount: number;
  deprecated?: RetiredTemplate;
}

export function toAdminRole(r: AdminRoleReply): AdminRole {
  const deprecated = retiredRole(r.name);
  return {
    id: r.id || r.name,
    name: r.name,
    label: r.label || r.name,
    description: r.description ?? "",
    isSystem: r.isSystem === true,
    ...(r.category ? { category: r.category } : {}),
    ...(r.iconName ? { iconName: r.iconName } : {}),
    // A role without a tier is shown and edited as "own data only".
    dataScope: isTier(r.dataScope) ? r.dataScope : 5,
    sensitiveFieldsExcluded: r.sensitiveFieldsExcluded ?? [],
    scopes: r.scopes ?? [],
    resourceGrantCount: r.resourceGrantCount ?? 0,
    ...(deprecated ? { deprecated } : {}),
  };
}

export interface ShopOption {
  id: string;
  name: string;
}

export const listAdminRoles = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/enterprise-admin/roles", { shape: adminRoleList, signal }).then((list) => list.map(toAdminRole));

/** Shop options for binding; a failed read offers none. */
export const listShopOptions = (api: EnterpriseAdminApi, signal?: AbortSignal): Promise<ShopOption[]> =>
  api.get("/seller/shops?limit=500", { shape: shopPage, signal }).then(
    (page) => page.data.map((s) => ({ id: s.id, name: s.name || s.shopName || s.id })),
    () => [],
  );

export const listRoleGrants = (api: EnterpriseAdminApi, roleKey: string, signal?: AbortSignal) =>
  api.get(withQuery("/role-resource-grants", { roleId: roleKey }), { shape: roleResourceGrantList, signal });

export const updateRoleSettings = (api: EnterpriseAdminApi, roleId: string, dataScope: number, fields: string[]) =>
  api.patch(path`/enterprise-admin/roles/${roleId}`, { dataScope, sensitiveFieldsExcluded: fields });

export const replaceRoleScopes = (api: EnterpriseAdminApi, roleId: string, scopes: string[]) =>
  api.put(path`/enterprise-admin/roles/${roleId}/scopes`, { scopes });

export const createCustomRole = (
  api: EnterpriseAdminApi,
  eid: string,
  role: { name: string; description?: string; scopeNames: string[] },
) =>
  api.post(path`/enterprises/${eid}/roles`, {
    name: role.name,
    description: role.description?.trim() ? role.description.trim() : undefined,
    scopeNames: role.scopeNames,
  });

export const deleteCustomRole = (api: EnterpriseAdminApi, eid: string, roleId: string) =>
  api.delete(path`/enterprises/${eid}/roles/${roleId}`);

export const resetSystemRole = (api: EnterpriseAdminApi, eid: string, roleId: string) =>
  api.post(path`/enterprises/${eid}/roles/${roleId}/reset`, {});

export const resetAllSystemRoles = (api: EnterpriseAdminApi, eid: string) =>
  api.post(path`/enterprises/${eid}/reset-system-roles`, {});

export const bindShop = (api: EnterpriseAdminApi, roleKey: string, shopId: string) =>
  api.post("/role-resource-grants", { roleId: roleKey, resourceType: "shop", resourceId: shopId });

export const unbindShop = (api: EnterpriseAdminApi, grantId: string) =>
  api.delete(path`/role-resource-grants/${grantId}`);

export const roleKeys = {
  all: adminFamily("roles"),
  list: (eid: string) => [...adminFamily("roles"), eid] as const,
  shopOptions: (eid: string) => [...adminFamily("roles"), "shop-options", eid] as const,
  resourceGrants: (eid: string, roleKey: string) => [...adminFamily("roles"), "resource-grants", eid, roleKey] as const,
};

export const roleQueries = {
  list: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: roleKeys.list(eid),
      queryFn: ({ signal }) => listAdminRoles(api, signal),
      staleTime: 20_000,
    }),
  shopOptions: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: roleKeys.shopOptions(eid),
      queryFn: ({ signal }) => listShopOptions(api, signal),
      staleTime: 60_000,
    }),
  resourceGrants: (api: EnterpriseAdminApi, eid: string, roleKey: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: roleKeys.resourceGrants(eid, roleKey),
      queryFn: ({ signal }) => listRoleGrants(api, roleKey, signal),
      staleTime: 10_000,
    }),
};
