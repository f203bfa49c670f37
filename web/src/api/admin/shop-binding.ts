// Shop access: the grants of shops to members, shop and user options, the
// department tree, bulk grant and revoke, and shop groups.
import { queryOptions } from "@tanstack/react-query";
import { departmentTree, type DepartmentNode } from "@contract/admin/departments.ts";
import {
  bulkGrantResult,
  shopGrantList,
  shopGroupList,
  shopGroupMembers,
  shopPage,
  type BulkGrantResult,
  type ShopGrant,
  type ShopGroupReply,
  type ShopReply,
} from "@contract/admin/shops.ts";
import { path } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { isEndpointUnavailable } from "./client";
import { listUserOptions, userDisplay, type UserOption } from "./departments";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

export type { BulkGrantResult, ShopGrant, ShopGroupReply };

export interface ShopChoice {
  id: string;
  name: string;
  platform: string;
  status?: string;
}

export function toShopChoice(s: ShopReply): ShopChoice {
  const platform = [s.platformName || s.platformCode || s.platformId, s.marketplace].filter(Boolean).join(" ");
  return {
    id: String(s.id),
    name: s.name || s.shopName || String(s.id),
    platform,
    ...(s.status ? { status: s.status } : {}),
  };
}

export const listShopChoices = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/seller/shops?limit=500", { shape: shopPage, signal }).then(
    (p) => p.data.map(toShopChoice),
    () => [] as ShopChoice[],
  );

export interface ShopBindingData {
  grants: ShopGrant[];
  shops: ShopChoice[];
  users: Array<UserOption & { display: string }>;
  departments: DepartmentNode[];
  departmentsAvailable: boolean;
}

export async function fetchShopBindingData(api: EnterpriseAdminApi, eid: string, signal?: AbortSignal) {
  const [grants, shops, users, tree] = await Promise.all([
    api
      .get("/enterprise-admin/shop-membership?limit=2000", { shape: shopGrantList, signal })
      .catch(() => [] as ShopGrant[]),
    listShopChoices(api, signal),
    listUserOptions(api, eid, signal),
    api.get("/departments", { shape: departmentTree, signal }).then(
      (t) => ({ ok: true as const, t }),
      () => ({ ok: false as const, t: [] as DepartmentNode[] }),
    ),
  ]);
  return {
    grants,
    shops,
    users: users.map((u) => ({ ...u, display: userDisplay(u) })),
    departments: tree.t,
    departmentsAvailable: tree.ok,
  } satisfies ShopBindingData;
}

/** Shop groups; `null` when the platform has no group endpoint yet. */
export const listShopGroups = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get("/enterprise-admin/shop-groups", { shape: shopGroupList, signal }).catch((e: unknown) => {
    if (isEndpointUnavailable(e, true)) return null;
    throw e;
  });

export const listShopGroupMembers = (api: EnterpriseAdminApi, groupId: string, signal?: AbortSignal) =>
  api.get(path`/enterprise-admin/shop-groups/${groupId}/members`, { shape: shopGroupMembers, signal });

export const bulkGrant = (
  api: EnterpriseAdminApi,
  body: { shopIds: string[]; shopGroupIds?: string[]; userIds: string[]; deptIds?: string[]; permission: string },
) => api.post<BulkGrantResult>("/enterprise-admin/shop-membership", body, { shape: bulkGrantResult });

export const bulkRevoke = (api: EnterpriseAdminApi, shareIds: string[]) =>
  api.post("/enterprise-admin/shop-membership/bulk-revoke", { shareIds });

export const revokeGrant = (api: EnterpriseAdminApi, id: string) =>
  api.delete(path`/enterprise-admin/shop-membership/${id}`);

export const createShopGroup = (api: EnterpriseAdminApi, g: { name: string; description: string; shopIds: string[] }) =>
  api.post("/enterprise-admin/shop-groups", {
    name: g.name,
    ...(g.description.trim() ? { description: g.description.trim() } : {}),
    shopIds: g.shopIds,
  });

export const updateShopGroup = (
  api: EnterpriseAdminApi,
  id: string,
  g: { name: string; description: string; shopIds: string[] },
) => api.patch(path`/enterprise-admin/shop-groups/${id}`, g);

export const deleteShopGroup = (api: EnterpriseAdminApi, id: string) =>
  api.delete(path`/enterprise-admin/shop-groups/${id}`);

export const shopBindingKeys = {
  data: (eid: string) => [...adminFamily("shop-binding"), eid] as const,
  groups: (eid: string) => [...adminFamily("shop-groups"), eid] as const,
  groupMembers: (eid: string, groupId: string) => [...adminFamily("shop-group-members"), eid, groupId] as const,
};

export const shopBindingQueries = {
  data: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: shopBindingKeys.data(eid),
      queryFn: ({ signal }) => fetchShopBindingData(api, eid, signal),
      staleTime: 20_000,
    }),
  groups: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: shopBindingKeys.groups(eid),
      queryFn: ({ signal }) => listShopGroups(api, signal),
      staleTime: 20_000,
      retry: false,
    }),
  groupMembers: (api: EnterpriseAdminApi, eid: string, groupId: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: shopBindingKeys.groupMembers(eid, groupId),
      queryFn: ({ signal }) => listShopGroupMembers(api, groupId, signal),
      staleTime: 10_000,
      retry: false,
    }),
};
