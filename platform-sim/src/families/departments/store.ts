// The enterprise's department tree (each node keeps its path from the root)
// and department members (a member may belong to several departments, one of
// them primary).
import type { SimContext } from "../../context.ts";
import { fail } from "../../http.ts";
import type { DepartmentNode } from "../../../../contract/admin/departments.ts";
import { childPath, movedPaths } from "../../../../contract/admin/permissions/index.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { seedDepartments } from "./seed.ts";

export interface Department {
  id: string;
  name: string;
  parentId: string | null;
  treePath: string;
  description: string;
  leaderUserId: string | null;
  createdAt: string;
}

export interface DepartmentMember {
  deptId: string;
  userId: string;
  isPrimary: boolean;
  isManager: boolean;
}

export interface DepartmentsStore {
  departments: Department[];
  members: DepartmentMember[];
  /** Department ids are serial numbers, as the platform's are. */
  lastId: number;
  /** Soft-deleted departments, kept for an administrator to restore. */
  deleted?: Array<Department & { deletedAt: string }>;
}

export const departments = enterpriseState<DepartmentsStore>("admin-departments", {
  empty: () => ({ departments: [], members: [], lastId: 0 }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedDepartments(s) } }),
});

export function departmentsOf(ctx: SimContext, orgId: string): DepartmentsStore {
  return departments.of(ctx, orgId);
}

export function requireDepartment(store: DepartmentsStore, id: string): Department {
  const d = store.departments.find((x) => x.id === id);
  if (!d) fail(404, "部门不存在");
  return d;
}

/** Adds a department under `parentId` (none: top level) and answers it. */
export function createDepartment(
  store: DepartmentsStore,
  fields: { name: string; parentId?: string | null; description?: string },
  createdAt: string,
): Department {
  const parent = fields.parentId ? requireDepartment(store, fields.parentId) : undefined;
  const id = String(++store.lastId);
  const d: Department = {
    id,
    name: fields.name,
    parentId: parent?.id ?? null,
    treePath: childPath(parent?.treePath, id),
    description: fields.description ?? "",
    leaderUserId: null,
    createdAt,
  };
  store.departments.push(d);
  return d;
}

/**
 * Moves a department under another (null: to the top level), rewriting the
 * paths of its subtree and nothing else. A move under itself or one of its
 * descendants is refused: it would cut the subtree off the tree.
 */
export function moveDepartment(store: DepartmentsStore, id: string, parentId: string | null): void {
  const moved = requireDepartment(store, id);
  const parent = parentId ? requireDepartment(store, parentId) : undefined;
  if (parent && (parent.id === moved.id || `,${parent.treePath},`.includes(`,${moved.id},`))) {
    fail(400, "不能把部门移到它自己或它的下级部门之下");
  }
  const paths = movedPaths(store.departments, moved.id, moved.treePath, parent?.treePath);
  for (const d of store.departments) {
    const p = paths.get(d.id);
    if (p !== undefined) d.treePath = p;
  }
  moved.parentId = parent?.id ?? null;
}

/** Soft-deletes a department without sub-departments or members (409 otherwise). */
export function deleteDepartment(store: DepartmentsStore, id: string, deletedAt: string): void {
  const d = requireDepartment(store, id);
  if (store.departments.some((x) => x.parentId === d.id)) fail(409, "该部门下还有子部门,请先移走或删除后再删除本部门");
  const members = store.members.filter((m) => m.deptId === d.id).length;
  if (members > 0) fail(409, `该部门下还有 ${members} 名成员,请先移出后再删除`);
  store.departments.splice(store.departments.indexOf(d), 1);
  (store.deleted ??= []).push({ ...d, deletedAt });
}

export function primaryDepartment(store: DepartmentsStore, userId: string): Department | undefined {
  const row =
    store.members.find((m) => m.userId === userId && m.isPrimary) ?? store.members.find((m) => m.userId === userId);
  return row ? store.departments.find((d) => d.id === row.deptId) : undefined;
}

/** The tree as the platform answers it: roots in creation order, children under their parent. */
export function departmentTree(
  store: DepartmentsStore,
  displayName: (userId: string) => string | undefined,
): DepartmentNode[] {
  const node = (d: Department): DepartmentNode => ({
    id: d.id,
    name: d.name,
    parentId: d.parentId,
    treePath: d.treePath,
    description: d.description,
    leaderUserId: d.leaderUserId,
    leaderDisplayName: d.leaderUserId ? (displayName(d.leaderUserId) ?? null) : null,
    memberCount: store.members.filter((m) => m.deptId === d.id).length,
    children: store.departments.filter((c) => c.parentId === d.id).map(node),
  });
  return store.departments.filter((d) => d.parentId === null).map(node);
}
