// The department tree with the enterprise users (one query), a department's
// members, and the department writes.
import { queryOptions } from "@tanstack/react-query";
import {
  departmentMemberList,
  departmentNode,
  departmentTree,
  type DepartmentMemberRow,
  type DepartmentNode,
} from "@contract/admin/departments.ts";
import { memberList, type MemberReply } from "@contract/admin/members.ts";
import { path } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

export type { DepartmentMemberRow, DepartmentNode };

/** An enterprise user as the pickers show one. */
export interface UserOption {
  id: string;
  name?: string;
  username?: string;
  primaryEmail?: string;
}

export const userDisplay = (u: UserOption) => u.name || u.username || u.primaryEmail || u.id;

export interface DepartmentsData {
  tree: DepartmentNode[];
  users: UserOption[];
}

const toUserOption = (u: MemberReply): UserOption => ({
  id: u.id,
  ...(u.name ? { name: u.name } : {}),
  ...(u.username ? { username: u.username } : {}),
  ...(u.primaryEmail ? { primaryEmail: u.primaryEmail } : {}),
});

/** The enterprise's users for pickers; a failed read offers none. */
export const listUserOptions = (api: EnterpriseAdminApi, eid: string, signal?: AbortSignal) =>
  api.get(path`/enterprises/${eid}/users`, { shape: memberList, signal }).then(
    (list) => list.map(toUserOption),
    () => [] as UserOption[],
  );

/** Tree and users together; each failure reads as empty, as the page shows them. */
export async function fetchDepartmentsData(api: EnterpriseAdminApi, eid: string, signal?: AbortSignal) {
  const [tree, users] = await Promise.all([
    api.get("/departments", { shape: departmentTree, signal }).catch(() => [] as DepartmentNode[]),
    listUserOptions(api, eid, signal),
  ]);
  return { tree, users } satisfies DepartmentsData;
}

export const listDepartmentMembers = (api: EnterpriseAdminApi, deptId: string, signal?: AbortSignal) =>
  api.get(path`/departments/${deptId}/members`, { shape: departmentMemberList, signal });

export const createDepartment = (
  api: EnterpriseAdminApi,
  d: { name: string; parentId?: string | undefined; description?: string | undefined },
) =>
  api.post<DepartmentNode>(
    "/departments",
    {
      name: d.name,
      ...(d.parentId ? { parentId: d.parentId } : {}),
      ...(d.description?.trim() ? { description: d.description.trim() } : {}),
    },
    { shape: departmentNode },
  );

export const updateDepartment = (
  api: EnterpriseAdminApi,
  deptId: string,
  d: { name: string; description: string; parentId: string | null },
) => api.patch(path`/departments/${deptId}`, d);

export const deleteDepartment = (api: EnterpriseAdminApi, deptId: string) => api.delete(path`/departments/${deptId}`);

export const setDepartmentLeader = (api: EnterpriseAdminApi, deptId: string, leaderUserId: string) =>
  api.post(path`/departments/${deptId}/set-leader`, { leaderUserId });

export const departmentKeys = {
  all: adminFamily("departments"),
  data: (eid: string) => [...adminFamily("departments"), eid] as const,
  members: (eid: string, deptId: string) => [...adminFamily("department-members"), eid, deptId] as const,
  allMembers: adminFamily("department-members"),
};

export const departmentQueries = {
  data: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: departmentKeys.data(eid),
      queryFn: ({ signal }) => fetchDepartmentsData(api, eid, signal),
      staleTime: 20_000,
    }),
  members: (api: EnterpriseAdminApi, eid: string, deptId: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: departmentKeys.members(eid, deptId),
      queryFn: ({ signal }) => listDepartmentMembers(api, deptId, signal).catch(() => [] as DepartmentMemberRow[]),
      staleTime: 10_000,
    }),
};
