// The department tree as the page works with it: pre-order flattening with
// depth, subtrees, search with the paths leading to matches, the delete guard.
import type { DepartmentNode } from "../../../api/admin";

export interface FlatDepartment {
  node: DepartmentNode;
  depth: number;
}

export function flattenTree(tree: readonly DepartmentNode[]): FlatDepartment[] {
  const out: FlatDepartment[] = [];
  const walk = (nodes: readonly DepartmentNode[], depth: number) => {
    for (const node of nodes) {
      out.push({ node, depth });
      walk(node.children ?? [], depth + 1);
    }
  };
  walk(tree, 0);
  return out;
}

export function findNode(tree: readonly DepartmentNode[], id: string): DepartmentNode | undefined {
  return flattenTree(tree).find((f) => f.node.id === id)?.node;
}

/** The ids of a node and every department below it. */
export function subtreeIds(node: DepartmentNode): Set<string> {
  return new Set(flattenTree([node]).map((f) => f.node.id));
}

/** Parent choices for editing `editing` (none: creating): never itself or its subtree. */
export function parentChoices(tree: readonly DepartmentNode[], editing?: DepartmentNode): FlatDepartment[] {
  const banned = editing ? subtreeIds(editing) : new Set<string>();
  return flattenTree(tree).filter((f) => !banned.has(f.node.id));
}

export interface TreeSearch {
  /** Nodes to show. */
  visible: Set<string>;
  /** Nodes shown expanded: those leading to a match. */
  expanded: Set<string>;
}

/** With a query: a node is shown when it or a descendant matches; nodes leading to a match are expanded. */
export function searchTree(tree: readonly DepartmentNode[], query: string): TreeSearch | null {
  const q = query.trim().toLowerCase();
  if (!q) return null;
  const visible = new Set<string>();
  const expanded = new Set<string>();
  const walk = (node: DepartmentNode): boolean => {
    let below = false;
    for (const c of node.children ?? []) if (walk(c)) below = true;
    const self = node.name.toLowerCase().includes(q);
    if (below) expanded.add(node.id);
    if (self || below) visible.add(node.id);
    return self || below;
  };
  for (const n of tree) walk(n);
  return { visible, expanded };
}

export type DeleteBlock = { kind: "children" } | { kind: "members"; count: number } | null;

/** Children take precedence over members; decided on the loaded tree. */
export function deleteBlock(node: DepartmentNode): DeleteBlock {
  if ((node.children ?? []).length > 0) return { kind: "children" };
  const count = node.memberCount ?? 0;
  return count > 0 ? { kind: "members", count } : null;
}

export function countDepartments(tree: readonly DepartmentNode[]): number {
  return flattenTree(tree).length;
}
