import { describe, expect, it } from "vitest";
import { ALL_SCOPE_NAMES, patternMatches, scopeTier } from "@contract/admin/permissions/index.ts";
import {
  draftOf,
  draftProblem,
  fillFromTemplate,
  grantBody,
  PATTERN_GROUPS,
  setOverrideTier,
  togglePattern,
  wideningWithoutOverrides,
} from "./sub-admins-logic";

const patterns = PATTERN_GROUPS.flatMap((g) => g.patterns);
const entry = (p: string) => patterns.find((e) => e.pattern === p);

describe("module pattern catalogue", () => {
  it("counts a namespace pattern over the whole namespace and a resource pattern over its category", () => {
    const finance = ALL_SCOPE_NAMES.filter((s) => s.startsWith("finance:")).length;
    expect(entry("finance:*")?.scopeCount).toBe(finance);
    expect(entry("quorin:*")?.scopeCount).toBe(35);
    // quorin has one category: each resource pattern counts the category.
    expect(entry("quorin:code:*")?.scopeCount).toBe(35);
    expect(new Set(patterns.map((e) => e.pattern)).size).toBe(patterns.length);
  });

  it("matches at least one scope with every pattern and offers none of the platform operator's", () => {
    for (const e of patterns) expect(ALL_SCOPE_NAMES.some((s) => patternMatches(e.pattern, s))).toBe(true);
    const platform = PATTERN_GROUPS.find((g) => g.ns === "platform");
    expect(platform?.patterns.map((e) => e.pattern)).toEqual(["platform:openclaw:*"]);
    expect(PATTERN_GROUPS[0]?.ns).toBe("launcher");
  });
});

describe("tier combination", () => {
  const grant = (moduleScopes: string[], dataScope: number, over: Record<string, { dataScope: number }> = {}) => ({
    userId: "u",
    moduleScopes,
    dataScope,
    managedDeptIds: ["9"],
    managedShopIds: [],
    moduleDataScopes: over,
    grantedAt: "",
  });
  it.each([
    ["quorin:code:read", [grant(["quorin:*"], 3)], 5, 3],
    ["quorin:code:read", [grant(["quorin:*"], 3, { "quorin:*": { dataScope: 4 } })], 5, 4],
    ["quorin:code:read", [grant(["quorin:*"], 3), grant(["quorin:code:read"], 1)], 5, 1],
    ["shared:team:read", [grant(["quorin:*"], 1)], 4, 4],
    ["quorin:code:read", [{ ...grant(["quorin:*"], 1), revokedAt: "x" }], 5, 5],
  ])("%s under %j from baseline %i → tier %i", (scope, grants, baseline, tier) => {
    expect(scopeTier(scope, grants, baseline).tier).toBe(tier);
  });
});

describe("grant drafts", () => {
  it("drops an override with its pattern, and re-adding starts without one", () => {
    let d = { ...draftOf(), patterns: ["quorin:*"], tier: 3 };
    d = setOverrideTier(d, "quorin:*", 2);
    d = togglePattern(togglePattern(d, "quorin:*"), "quorin:*");
    expect(d.overrides).toEqual({});
  });

  it("sends managed lists only at tier 2 and overrides only for chosen patterns", () => {
    let d = { ...draftOf(), userId: "u", patterns: ["quorin:*", "wms:*"], tier: 2, deptIds: ["1"], shopIds: ["s"] };
    d = setOverrideTier(d, "wms:*", 5);
    d = { ...d, overrides: { ...d.overrides, "crm:*": { dataScope: 1 } }, tier: 3, notes: "  " };
    expect(grantBody(d, true)).toEqual({
      userId: "u",
      moduleScopes: ["quorin:*", "wms:*"],
      dataScope: 3,
      managedDeptIds: [],
      managedShopIds: [],
      moduleDataScopes: { "wms:*": { dataScope: 5 } },
    });
    expect(grantBody({ ...d, overrides: {} }, false)).not.toHaveProperty("userId");
  });

  it("fills from a template and clears overrides", () => {
    const d = setOverrideTier({ ...draftOf(), patterns: ["wms:*"] }, "wms:*", 4);
    const t = fillFromTemplate(d, { id: "t", label: "T", moduleScopes: ["shared:team:*"], dataScope: 1 });
    expect([t.patterns, t.tier, t.overrides]).toEqual([["shared:team:*"], 1, {}]);
  });

  it.each([
    [{ userId: "" }, true, "noMember"],
    [{ userId: "a", patterns: ["quorin:*"] }, true, "duplicate"],
    [{ userId: "b", patterns: ["quorin:*"] }, true, null],
    [{ userId: "a", patterns: [] }, false, "noModules"],
  ])("problem of %j (creating %s) is %s", (over, creating, problem) => {
    const grants = [
      { id: "1", userId: "a" },
      { id: "2", userId: "b", revokedAt: "2026-01-01" },
    ];
    expect(draftProblem({ ...draftOf(), ...over }, creating, grants)).toBe(problem);
  });

  it.each([
    [1, { "quorin:*": { dataScope: 4 }, "wms:*": { dataScope: 1 } }, ["quorin:*"]],
    [3, { "quorin:*": { dataScope: 2 } }, []],
    [5, { "quorin:*": { dataScope: 5 } }, []],
    [2, undefined, []],
  ])("without overrides, global %i widens %j at %j", (tier, overrides, widened) => {
    expect(wideningWithoutOverrides(tier, overrides)).toEqual(widened);
  });
});
