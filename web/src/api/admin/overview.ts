// The administration overview: four reads in parallel, each failing alone.
import { queryOptions } from "@tanstack/react-query";
import { memberList, type MemberReply } from "@contract/admin/members.ts";
import { shopGrantList, shopPage } from "@contract/admin/shops.ts";
import { path } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

/** The figures of the overview; a figure whose read failed is null, never a zero. */
export interface OverviewStats {
  members: number | null;
  noRoleMembers: number | null;
  shops: number | null;
  boundShops: number | null;
  unboundShops: number | null;
  bindings: number | null;
  pendingRequests: number;
  pendingRequestsAvailable: boolean;
}

/** A member has a role when its `roleIds` list is non-empty; without such a list, when its `roles` are. */
export function hasRole(m: MemberReply): boolean {
  if (Array.isArray(m.roleIds)) return m.roleIds.length > 0;
  return Array.isArray(m.roles) && m.roles.length > 0;
}

export interface OverviewReads {
  members: PromiseSettledResult<MemberReply[]>;
  shops: PromiseSettledResult<{ data: unknown[]; total?: number }>;
  grants: PromiseSettledResult<Array<{ shopId?: string }>>;
  pending: PromiseSettledResult<unknown>;
}

const ok = <T>(r: PromiseSettledResult<T>): T | undefined => (r.status === "fulfilled" ? r.value : undefined);

export function overviewStats(reads: OverviewReads): OverviewStats {
  const members = ok(reads.members);
  const shopsPage = ok(reads.shops);
  const grants = ok(reads.grants);
  const pending = ok(reads.pending);
  const shops = shopsPage ? (typeof shopsPage.total === "number" ? shopsPage.total : shopsPage.data.length) : null;
  const boundShops = grants ? new Set(grants.map((g) => g.shopId).filter((id): id is string => !!id)).size : null;
  const pendingList = Array.isArray(pending) ? pending : undefined;
  return {
    members: members ? members.length : null,
    noRoleMembers: members ? members.filter((m) => !hasRole(m)).length : null,
    shops,
    boundShops,
    // Grants left on shops that are no longer listed never make this negative.
    unboundShops: shops !== null && boundShops !== null ? Math.max(0, shops - boundShops) : null,
    bindings: grants ? grants.length : null,
    pendingRequests: pendingList ? pendingList.length : 0,
    pendingRequestsAvailable: pendingList !== undefined,
  };
}

export async function fetchOverview(
  api: EnterpriseAdminApi,
  eid: string,
  signal?: AbortSignal,
): Promise<OverviewStats> {
  const [members, shops, grants, pending] = await Promise.allSettled([
    api.get(path`/enterprises/${eid}/users`, { shape: memberList, signal }),
    api.get("/seller/shops?limit=1", { shape: shopPage, signal }),
    api.get("/enterprise-admin/shop-membership?limit=2000", { shape: shopGrantList, signal }),
    // Counted only when the answer is a list; another shape means "not available".
    api.get("/enterprise-admin/permission-requests?state=pending", { signal }),
  ]);
  return overviewStats({ members, shops, grants, pending });
}

export const overviewKeys = {
  all: adminFamily("overview"),
  of: (eid: string) => [...adminFamily("overview"), eid] as const,
};

export const overviewQueries = {
  stats: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: overviewKeys.of(eid),
      queryFn: ({ signal }) => fetchOverview(api, eid, signal),
      staleTime: 30_000,
    }),
};
