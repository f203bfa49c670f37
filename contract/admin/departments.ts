// The enterprise's department tree and department members.
import { bool, list, num, optional, record, str, type Shape } from "../shape.ts";

/** GET /departments: one node of the tree. */
export interface DepartmentNode {
  id: string;
  name: string;
  parentId?: string | null;
  /** Comma-joined ids from the root to the node itself. */
  treePath: string;
  description?: string;
  leaderUserId?: string | null;
  leaderDisplayName?: string | null;
  memberCount?: number;
  children: DepartmentNode[];
}

/** GET /departments/{deptId}/members */
export interface DepartmentMemberRow {
  userId: string;
  displayName?: string;
  email?: string;
  isManager?: boolean;
  isPrimary?: boolean;
}

/** POST /departments/{deptId}/members */
export interface DepartmentMemberRequest {
  userId: string;
}

// A tree shape checks the nodes it reaches (children recursively).
export const departmentNode: Shape<DepartmentNode> = {
  check: (v, at) =>
    record<DepartmentNode>({
      id: str,
      name: str,
      treePath: str,
      memberCount: optional(num),
      children: list(departmentNode),
    }).check(v, at),
};
export const departmentTree = list(departmentNode);

export const departmentMemberRow: Shape<DepartmentMemberRow> = record<DepartmentMemberRow>({
  userId: str,
  displayName: optional(str),
  email: optional(str),
  isManager: optional(bool),
  isPrimary: optional(bool),
});
export const departmentMemberList = list(departmentMemberRow);
