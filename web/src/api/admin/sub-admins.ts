// Sub-administrator grants, their templates and the pickers' data, and the
// grant writes (with the fallback for platforms without per-module tiers).
import { queryOptions } from "@tanstack/react-query";
import { departmentTree, type DepartmentNode } from "@contract/admin/departments.ts";
import {
  subAdminGrantList,
  subAdminTemplateList,
  type SubAdminGrantBody,
  type SubAdminGrantReply,
  type SubAdminTemplate,
} from "@contract/admin/sub-admins.ts";
import { path } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { listUserOptions, type UserOption } from "./departments";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";
import { listShopChoices, type ShopChoice } from "./shop-binding";

export type { SubAdminGrantBody, SubAdminGrantReply, SubAdminTemplate };

export interface SubAdminsData {
  grants: SubAdminGrantReply[];
  templates: SubAdminTemplate[];
  users: UserOption[];
  departments: DepartmentNode[];
  shops: ShopChoice[];
}

export async function fetchSubAdminsData(api: EnterpriseAdminApi, eid: string, signal?: AbortSignal) {
  const [grants, templates, users, departments, shops] = await Promise.all([
    api.get("/sub-admins", { shape: subAdminGrantList, signal }).catch(() => [] as SubAdminGrantReply[]),
    api.get("/sub-admins/templates", { shape: subAdminTemplateList, signal }).catch(() => [] as SubAdminTemplate[]),
    listUserOptions(api, eid, signal),
    api.get("/departments", { shape: departmentTree, signal }).catch(() => [] as DepartmentNode[]),
    listShopChoices(api, signal),
  ]);
  return { grants, templates, users, departments, shops } satisfies SubAdminsData;
}

export const createSubAdmin = (api: EnterpriseAdminApi, body: SubAdminGrantBody) =>
  api.post("/sub-admins", { ...body });

export const updateSubAdmin = (api: EnterpriseAdminApi, grantId: string, body: SubAdminGrantBody) =>
  api.patch(path`/sub-admins/${grantId}`, { ...body });

export const revokeSubAdmin = (api: EnterpriseAdminApi, grantId: string) => api.delete(path`/sub-admins/${grantId}`);

/** Whether a failed save means the platform does not know per-module tiers. */
export function isModuleScopesUnsupported(error: unknown): boolean {
  const message = error instanceof Error ? error.message : String(error ?? "");
  return /moduleDataScopes|module_data_scopes|column .* does not exist|unknown .* property|moduledatascopes/i.test(
    message,
  );
}

export const subAdminKeys = {
  data: (eid: string) => [...adminFamily("sub-admins"), eid] as const,
};

export const subAdminQueries = {
  data: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: subAdminKeys.data(eid),
      queryFn: ({ signal }) => fetchSubAdminsData(api, eid, signal),
      staleTime: 20_000,
    }),
};
