// Access requests: my requests, the approval queue, submitting, deciding,
// cancelling, and the targets a request may name.
import { queryOptions } from "@tanstack/react-query";
import type { AccessRequest } from "@contract/admin/permission-requests.ts";
import { any } from "@contract/shape.ts";
import { accessRequest } from "@contract/admin/permission-requests.ts";
import { enterpriseRoleList } from "@contract/admin/members.ts";
import { path, withQuery } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";
import { listShopChoices, type ShopChoice } from "./shop-binding";

export type { AccessRequest };

export const REQUESTS_PATH = "/enterprise-admin/permission-requests";

/** A reply counts only when it is a list; items that do not fit are left out. */
function requestList(reply: unknown): AccessRequest[] {
  if (!Array.isArray(reply)) return [];
  return reply.filter((r): r is AccessRequest => accessRequest.check(r, "") === null);
}

export const listMyRequests = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get(withQuery(REQUESTS_PATH, { mine: "1", limit: "200" }), { shape: any, signal }).then(requestList);

export const listRequestQueue = (api: EnterpriseAdminApi, signal?: AbortSignal) =>
  api.get(withQuery(REQUESTS_PATH, { limit: "500", state: "pending" }), { shape: any, signal }).then(requestList);

export const submitRequest = (
  api: EnterpriseAdminApi,
  r: { targetType: string; targetIds: string[]; requestedPermission: string; reason: string },
) =>
  api.post(REQUESTS_PATH, {
    targetType: r.targetType,
    targetIds: r.targetIds,
    requestedPermission: r.requestedPermission || "read",
    ...(r.reason.trim() ? { reason: r.reason.trim() } : {}),
  });

export const decideRequest = (api: EnterpriseAdminApi, id: string, decision: "approve" | "reject", note: string) =>
  api.post(path`/enterprise-admin/permission-requests/${id}/${decision}`, note.trim() ? { note: note.trim() } : {});

export const cancelRequest = (api: EnterpriseAdminApi, id: string) =>
  api.post(path`/enterprise-admin/permission-requests/${id}/cancel`);

export interface RoleChoice {
  id: string;
  name: string;
  label: string;
}

export interface RequestTargets {
  shops: ShopChoice[];
  roles: RoleChoice[];
}

export async function fetchRequestTargets(api: EnterpriseAdminApi, eid: string, signal?: AbortSignal) {
  const [shops, roles] = await Promise.all([
    listShopChoices(api, signal),
    api.get(path`/enterprises/${eid}/roles`, { shape: enterpriseRoleList, signal }).then(
      (list) => list.map((r) => ({ id: r.id, name: r.name, label: r.label || r.name })),
      () => [] as RoleChoice[],
    ),
  ]);
  return { shops, roles } satisfies RequestTargets;
}

export const requestKeys = {
  all: adminFamily("permission-requests"),
  list: (which: "mine" | "queue", eid: string, state: string) =>
    [...adminFamily("permission-requests"), which, eid, state] as const,
  targets: (eid: string) => [...adminFamily("permission-requests"), "target-options", eid] as const,
};

export const requestQueries = {
  mine: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: requestKeys.list("mine", eid, "all"),
      queryFn: ({ signal }) => listMyRequests(api, signal),
      staleTime: 15_000,
    }),
  queue: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: requestKeys.list("queue", eid, "pending"),
      queryFn: ({ signal }) => listRequestQueue(api, signal),
      staleTime: 15_000,
    }),
  targets: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: requestKeys.targets(eid),
      queryFn: ({ signal }) => fetchRequestTargets(api, eid, signal),
      staleTime: 60_000,
    }),
};
