import { describe, expect, it } from "vitest";
import type { ScopeRecord } from "@contract/admin/permissions/index.ts";
import {
  buildPickerCatalogue,
  categoryState,
  clearShown,
  filterPicker,
  initiallyOpen,
  selectAllShown,
  toggleCategory,
} from "./scope-picker-logic";

const rows: ScopeRecord[] = [
  { name: "quorin:code:read", description: "查看码", category: "quorin" },
  { name: "quorin:code:create", description: "发号", category: "quorin" },
  { name: "shared:team:read", description: "查看团队成员", category: "shared-team" },
  { name: "shared:team:manage", description: "管理团队", category: "shared-team" },
  { name: "shared:audit:read", description: "查看审计日志", category: "shared-security" },
  { name: "platform:tenant:read", description: "租户", category: "platform-tenant" },
  { name: "platform:openclaw:read", description: "运行时", category: "platform-openclaw" },
  { name: "nocolon", description: "", category: "x" },
];
const catalogue = buildPickerCatalogue(rows);
const set = (...n: string[]) => new Set(n);
const team = catalogue.find((ns) => ns.key === "shared")!.categories.find((c) => c.key === "shared-team")!;

describe("scope picker", () => {
  it("groups by namespace in catalogue order, without other and platform-only scopes", () => {
    expect(catalogue.map((ns) => ns.key)).toEqual(["quorin", "shared", "platform"]);
    expect(catalogue.find((ns) => ns.key === "platform")!.total).toBe(1);
    // Categories by label ("共享 · 安全与审计" before "共享 · 团队管理"), scopes by name.
    expect(catalogue[1]!.categories.map((c) => c.key)).toEqual(["shared-security", "shared-team"]);
    expect(catalogue[0]!.categories[0]!.scopes.map((s) => s.name)).toEqual(["quorin:code:create", "quorin:code:read"]);
  });

  it("searches names, descriptions and labels and drops empty groups", () => {
    expect(filterPicker(catalogue, "审计").map((ns) => ns.key)).toEqual(["shared"]);
    expect(filterPicker(catalogue, "TEAM:MANAGE")[0]!.categories[0]!.scopes.map((s) => s.name)).toEqual([
      "shared:team:manage",
    ]);
    expect(filterPicker(catalogue, "共享设施")[0]!.categories).toHaveLength(2);
    expect(filterPicker(catalogue, "nothing at all")).toEqual([]);
  });

  it.each([
    [[], [], "none", false],
    [["shared:team:read"], [], "some", false],
    [["shared:team:read", "shared:team:manage"], [], "all", false],
    // A read-only scope counts for neither side: the other one decides.
    [["shared:team:manage"], ["shared:team:read"], "all", false],
    [[], ["shared:team:read"], "none", false],
    [[], ["shared:team:read", "shared:team:manage"], "none", true],
  ] as const)("selected %j with read-only %j is %s (disabled %s)", (selected, readOnly, state, disabled) => {
    expect(categoryState(team, set(...selected), set(...readOnly))).toEqual({ state, disabled });
  });

  it("toggles a category between all and none, never touching read-only scopes", () => {
    expect([...toggleCategory(team, set("shared:team:read"), set())].sort()).toEqual([
      "shared:team:manage",
      "shared:team:read",
    ]);
    expect([...toggleCategory(team, set("shared:team:read", "shared:team:manage"), set())]).toEqual([]);
    expect([...toggleCategory(team, set(), set("shared:team:read"))]).toEqual(["shared:team:manage"]);
  });

  it("selects all shown and clears all or only the matching ones", () => {
    const shown = filterPicker(catalogue, "team");
    expect([...selectAllShown(shown, set("quorin:code:read"), set("shared:team:read"))].sort()).toEqual([
      "quorin:code:read",
      "shared:team:manage",
    ]);
    const selected = set("quorin:code:read", "shared:team:manage");
    expect([...clearShown(shown, selected, set(), true)]).toEqual(["quorin:code:read"]);
    expect([...clearShown(catalogue, selected, set(), false)]).toEqual([]);
  });

  it("opens the namespaces holding a selected scope", () => {
    expect([...initiallyOpen(catalogue, set("shared:audit:read"))]).toEqual(["shared"]);
  });
});
