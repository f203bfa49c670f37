import { describe, expect, it } from "vitest";
import type { DepartmentNode } from "../../../api/admin";
import { countDepartments, deleteBlock, parentChoices, searchTree, subtreeIds } from "./departments-logic";

const node = (id: string, name: string, children: DepartmentNode[] = [], memberCount = 0): DepartmentNode => ({
  id,
  name,
  treePath: id,
  memberCount,
  children,
});

// 1 总部 > 2 Ops center > 3 ops east ; 1 > 4 Finance ; 12 Branch
const tree = [
  node("1", "总部", [node("2", "Center", [node("3", "ops east")]), node("4", "Finance", [], 2)]),
  node("12", "Branch"),
];

describe("department tree", () => {
  it("counts every depth and names a subtree by ids (1 never takes 12)", () => {
    expect(countDepartments(tree)).toBe(5);
    expect([...subtreeIds(tree[0]!)].sort()).toEqual(["1", "2", "3", "4"]);
  });

  it("never offers a department or its descendants as its own parent", () => {
    const ids = (editing?: DepartmentNode) => parentChoices(tree, editing).map((f) => `${f.node.id}@${f.depth}`);
    expect(ids()).toEqual(["1@0", "2@1", "3@2", "4@1", "12@0"]);
    expect(ids(tree[0]!.children[0])).toEqual(["1@0", "4@1", "12@0"]);
    expect(ids(tree[0])).toEqual(["12@0"]);
  });

  it.each([
    ["ops", ["1", "2", "3"], ["1", "2"]],
    ["  FIN ", ["1", "4"], ["1"]],
    ["center", ["1", "2"], ["1"]],
    ["nothing", [], []],
  ])("search %j shows %j expanded %j", (q, visible, expanded) => {
    const s = searchTree(tree, q)!;
    expect([...s.visible].sort()).toEqual(visible);
    expect([...s.expanded].sort()).toEqual(expanded);
  });

  it("has no search state for a blank query", () => {
    expect(searchTree(tree, "  ")).toBeNull();
  });

  it.each([
    [node("1", "a", [node("2", "b")], 3), { kind: "children" }],
    [node("4", "d", [], 2), { kind: "members", count: 2 }],
    [node("5", "e"), null],
  ])("delete guard of %#", (n, block) => {
    expect(deleteBlock(n)).toEqual(block);
  });
});
