// Team members: the members data (members with their roles and departments,
// the enterprise roles, the department options), invitations, role and
// department changes, contact sync, extra scopes and removal.
import { queryOptions } from "@tanstack/react-query";
import {
  contactSyncResult,
  directScopes,
  enterpriseRoleList,
  IM_PLATFORMS,
  memberList,
  type ContactSyncResult,
  type EnterpriseRoleReply,
  type ImPlatform,
  type MemberReply,
} from "@contract/admin/members.ts";
import { departmentMemberList, departmentTree, type DepartmentNode } from "@contract/admin/departments.ts";
import { path } from "../endpoint";
import type { EnterpriseAdminApi } from "./client";
import { ADMIN_QUERY_DEFAULTS, adminFamily } from "./keys";

export type { ContactSyncResult, ImPlatform, MemberReply };

export interface EnterpriseRole {
  id: string;
  name: string;
  label: string;
  isSystem: boolean;
  scopes: string[];
}

export interface MemberDepartment {
  deptId: string;
  deptName: string;
  isPrimary: boolean;
}

export interface MemberRecord {
  id: string;
  username?: string;
  name?: string;
  primaryEmail?: string;
  avatar?: string;
  joinedAt?: string;
  lastActiveAt?: string;
  disabled: boolean;
  /** Ids of the enterprise roles the member holds (keys the list does not know are left out). */
  roleIds: string[];
  /** Every role key the member holds. */
  roleNames: string[];
  departments: MemberDepartment[];
  logtoUserId?: string;
  activated: boolean;
  source: "im" | "manual";
  imPlatform?: ImPlatform;
}

export interface DepartmentOption {
  id: string;
  name: string;
  memberCount: number;
}

export interface MembersData {
  members: MemberRecord[];
  roles: EnterpriseRole[];
  /** False when the role list failed: role editing waits for it rather than guessing. */
  rolesAvailable: boolean;
  departments: DepartmentOption[];
  departmentsAvailable: boolean;
}

export function toEnterpriseRole(r: EnterpriseRoleReply): EnterpriseRole {
  return { id: r.id, name: r.name, label: r.label || r.name, isSystem: r.isSystem === true, scopes: r.scopes ?? [] };
}

/**
 * One member record from its reply: role keys from a non-empty `roles` (else
 * `logtoRoles`) list, else the `roleIds` mapped through the role list; ids
 * from the keys mapped back.
 */
export function toMemberRecord(
  reply: MemberReply,
  roles: readonly EnterpriseRole[],
  departments: readonly MemberDepartment[] = [],
): MemberRecord {
  const named = reply.roles?.length ? reply.roles : reply.logtoRoles?.length ? reply.logtoRoles : undefined;
  const roleNames = named
    ? named.map((r) => r.name)
    : (reply.roleIds ?? []).flatMap((id) => {
        const role = roles.find((r) => r.id === id);
        return role ? [role.name] : [];
      });
  const roleIds = roleNames.flatMap((key) => {
    const role = roles.find((r) => r.name === key);
    return role ? [role.id] : [];
  });
  const im = reply.imPlatform && IM_PLATFORMS.includes(reply.imPlatform) ? reply.imPlatform : undefined;
  return {
    id: reply.id,
    ...(reply.username !== undefined ? { username: reply.username } : {}),
    ...(reply.name !== undefined ? { name: reply.name } : {}),
    ...(reply.primaryEmail !== undefined ? { primaryEmail: reply.primaryEmail } : {}),
    ...(reply.avatar !== undefined ? { avatar: reply.avatar } : {}),
    ...(reply.joinedAt !== undefined ? { joinedAt: reply.joinedAt } : {}),
    ...(reply.lastActiveAt !== undefined ? { lastActiveAt: reply.lastActiveAt } : {}),
    disabled: reply.disabled === true,
    roleIds,
    roleNames,
    departments: [...departments],
    ...(reply.logtoUserId ? { logtoUserId: reply.logtoUserId } : {}),
    activated: typeof reply.activated === "boolean" ? reply.activated : !!reply.logtoUserId,
    source: reply.source === "im" ? "im" : "manual",
    ...(im ? { imPlatform: im } : {}),
  };
}

/** The tree in pre-order as picker options. */
export function flattenDepartments(tree: readonly DepartmentNode[]): DepartmentOption[] {
  const out: DepartmentOption[] = [];
  const walk = (nodes: readonly DepartmentNode[]) => {
    for (const n of nodes) {
      out.push({ id: n.id, name: n.name, memberCount: n.memberCount ?? 0 });
      walk(n.children ?? []);
    }
  };
  walk(tree);
  return out;
}

export async function fetchMembersData(
  api: EnterpriseAdminApi,
  eid: string,
  signal?: AbortSignal,
): Promise<MembersData> {
  const [users, roleReplies, tree] = await Promise.allSettled([
    api.get(path`/enterprises/${eid}/users?includePending=true`, { shape: memberList, signal }),
    api.get(path`/enterprises/${eid}/roles`, { shape: enterpriseRoleList, signal }),
    api.get("/departments", { shape: departmentTree, signal }),
  ]);
  // Without the members there is nothing to show: the page shows the failure, not an empty team.
  if (users.status === "rejected") throw users.reason;
  const roles = roleReplies.status === "fulfilled" ? roleReplies.value.map(toEnterpriseRole) : [];
  const departments = tree.status === "fulfilled" ? flattenDepartments(tree.value) : [];
  const placements = new Map<string, MemberDepartment[]>();
  if (tree.status === "fulfilled") {
    const lists = await Promise.allSettled(
      departments.map((d) => api.get(path`/departments/${d.id}/members`, { shape: departmentMemberList, signal })),
    );
    lists.forEach((result, i) => {
      const dept = departments[i];
      if (!dept || result.status !== "fulfilled") return;
      for (const row of result.value) {
        const list = placements.get(row.userId) ?? [];
        list.push({ deptId: dept.id, deptName: dept.name, isPrimary: row.isPrimary === true });
        placements.set(row.userId, list);
      }
    });
  }
  return {
    members: users.value.map((u) => toMemberRecord(u, roles, placements.get(u.id))),
    roles,
    rolesAvailable: roleReplies.status === "fulfilled",
    departments,
    departmentsAvailable: tree.status === "fulfilled",
  };
}

export const invite = (api: EnterpriseAdminApi, eid: string, email: string, roleIds: string[]) =>
  api.post(path`/enterprises/${eid}/invitations`, { email, roleIds });

export const setMemberRoles = (api: EnterpriseAdminApi, eid: string, userId: string, roleIds: string[]) =>
  api.patch(path`/enterprises/${eid}/members/${userId}/roles`, { roleIds });

export const addToDepartment = (api: EnterpriseAdminApi, deptId: string, userId: string) =>
  api.post(path`/departments/${deptId}/members`, { userId });

export const removeFromDepartment = (api: EnterpriseAdminApi, deptId: string, userId: string) =>
  api.delete(path`/departments/${deptId}/members/${userId}`);

export const syncContacts = (api: EnterpriseAdminApi, provider: ImPlatform) =>
  api.post<ContactSyncResult>(path`/hris/sync/${provider}/contacts`, undefined, { shape: contactSyncResult });

export const readDirectScopes = (api: EnterpriseAdminApi, eid: string, userId: string, signal?: AbortSignal) =>
  api
    .get(path`/enterprises/${eid}/members/${userId}/direct-scopes`, { shape: directScopes, signal })
    .then((r) => r.scopes);

export const saveDirectScopes = (api: EnterpriseAdminApi, eid: string, userId: string, scopes: string[]) =>
  api.put(path`/enterprises/${eid}/members/${userId}/direct-scopes`, { scopes });

export const removeMember = (api: EnterpriseAdminApi, eid: string, userId: string) =>
  api.delete(path`/enterprises/${eid}/users/${userId}`);

export const memberKeys = {
  all: adminFamily("members"),
  data: (eid: string) => [...adminFamily("members"), eid] as const,
  directScopes: (eid: string, userId: string) => [...adminFamily("members"), "direct-scopes", eid, userId] as const,
};

export const memberQueries = {
  data: (api: EnterpriseAdminApi, eid: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: memberKeys.data(eid),
      queryFn: ({ signal }) => fetchMembersData(api, eid, signal),
      staleTime: 20_000,
    }),
  directScopes: (api: EnterpriseAdminApi, eid: string, userId: string) =>
    queryOptions({
      ...ADMIN_QUERY_DEFAULTS,
      queryKey: memberKeys.directScopes(eid, userId),
      queryFn: ({ signal }) => readDirectScopes(api, eid, userId, signal),
      staleTime: 10_000,
    }),
};
