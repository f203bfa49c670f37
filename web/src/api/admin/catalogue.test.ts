// The shared permission catalogue: its derived lists, the data tiers, the
// department path rules, sub-admin grant patterns, redaction and the role key.
import { describe, expect, it } from "vitest";
import {
  ALL_SCOPE_NAMES,
  ALL_SCOPES,
  APP_NAMESPACE_ORDER,
  CATALOGUE_NAMESPACES,
  categoryLabel,
  childPath,
  effectiveTier,
  ENTERPRISE_GRANTABLE_SCOPE_NAMES,
  ENTERPRISE_ROLES,
  grantScopes,
  inSubtree,
  inTier,
  isEnterpriseRole,
  isFieldPath,
  isPlatformOnlyScope,
  isValidPattern,
  movedPaths,
  namespaceLabel,
  namespaceOfScope,
  OIDC_SCOPES,
  PLATFORM_ONLY_SCOPE_NAMES,
  READ_ONLY_SCOPE_NAMES,
  redactRow,
  retiredRole,
  roleKeyProblem,
  ROLES,
  roleTemplate,
  SCOPES,
  scopeTier,
  sortNamespaces,
  withBaseline,
  type Principal,
  type SubAdminGrant,
} from "@contract/admin/permissions/index.ts";

describe("scope catalogue", () => {
  it("holds 657 scopes in 15 namespaces with the fixed counts", () => {
    const counts = new Map<string, number>();
    for (const s of SCOPES) counts.set(namespaceOfScope(s.name), (counts.get(namespaceOfScope(s.name)) ?? 0) + 1);
    expect(SCOPES).toHaveLength(657);
    expect(new Set(ALL_SCOPE_NAMES).size).toBe(657);
    expect(counts.size).toBe(15);
    expect(
      Object.fromEntries(["shared", "shop", "platform", "launcher", "quorin"].map((n) => [n, counts.get(n)])),
    ).toEqual({
      shared: 68,
      shop: 21,
      platform: 35,
      launcher: 13,
      quorin: 35,
    });
    const others = [...counts].filter(([n]) => !["shared", "shop", "platform", "launcher", "quorin"].includes(n));
    expect(others).toHaveLength(10);
    expect(others.reduce((sum, [, c]) => sum + c, 0)).toBe(485);
  });

  it.each([
    ["quorin:code:read", "quorin"],
    ["a:b", "a"],
    [":lead", "other"],
    ["nocolon", "other"],
    ["", "other"],
  ])("namespace of %j is %j", (name, ns) => {
    expect(namespaceOfScope(name)).toBe(ns);
  });

  it("orders namespaces: the listed 13 first, then unlisted ones in catalogue order", () => {
    expect(APP_NAMESPACE_ORDER).toHaveLength(13);
    expect(APP_NAMESPACE_ORDER.slice(0, 3)).toEqual(["launcher", "shared", "shop"]);
    expect(APP_NAMESPACE_ORDER.at(-1)).toBe("platform");
    const sorted = sortNamespaces(CATALOGUE_NAMESPACES);
    expect(sorted.slice(0, 13)).toEqual(APP_NAMESPACE_ORDER);
    // quorin comes first in the catalogue, so it stays ahead of the tenth application.
    expect(sorted.slice(13)).toEqual(["quorin", "studio"]);
    expect(sortNamespaces(["zz", "quorin", "shared", "yy"])).toEqual(["shared", "zz", "quorin", "yy"]);
  });

  it.each([
    ["launcher", "应用访问授权"],
    ["shared", "共享设施"],
    ["shop", "店铺"],
    ["platform", "平台"],
    ["quorin", "quorin"],
    ["studio", "studio"],
  ])("labels namespace %s as %s", (ns, label) => {
    expect(namespaceLabel(ns)).toBe(label);
  });

  it("labels categories as area · topic, unlabelled ones as their key", () => {
    expect(categoryLabel("shared-team")).toBe("共享 · 团队管理");
    expect(categoryLabel("shared-security")).toBe("共享 · 安全与审计");
    expect(categoryLabel("quorin")).toBe("quorin");
    expect(categoryLabel("studio")).toBe("studio");
    const unlabelled = [...new Set(SCOPES.map((s) => s.category))].filter((c) => categoryLabel(c) === c);
    expect(unlabelled).toEqual(["quorin", "studio"]);
  });

  it("derives platform-only, grantable and read-only lists", () => {
    expect(PLATFORM_ONLY_SCOPE_NAMES).toHaveLength(32);
    expect(
      PLATFORM_ONLY_SCOPE_NAMES.every((n) => n.startsWith("platform:") && !n.startsWith("platform:openclaw:")),
    ).toBe(true);
    expect(ENTERPRISE_GRANTABLE_SCOPE_NAMES).toHaveLength(657 - 32);
    expect(ENTERPRISE_GRANTABLE_SCOPE_NAMES).toContain("platform:openclaw:manage");
    const cases: Array<[string, boolean]> = [
      ["quorin:code:read", true],
      ["shared:audit:export", true],
      ["quorin:code:create", false],
      ["card:secret:read", false],
      ["platform:integrations:read", false],
      ["platform:openclaw:read", true],
      ["platform:health:read", false],
      ["launcher:quorin:read", false],
    ];
    for (const [name, readOnly] of cases) expect(READ_ONLY_SCOPE_NAMES.includes(name), name).toBe(readOnly);
    expect(isPlatformOnlyScope("platform:openclaw:admin")).toBe(false);
    expect(ALL_SCOPES.slice(0, OIDC_SCOPES.length)).toEqual(OIDC_SCOPES);
    expect(ALL_SCOPES).toHaveLength(657 + 6);
  });

  it("carries the product's scopes with their descriptions", () => {
    const quorin = SCOPES.filter((s) => s.name.startsWith("quorin:"));
    expect(quorin.every((s) => s.category === "quorin")).toBe(true);
    expect(quorin.find((s) => s.name === "quorin:agent:approve")?.description).toBe("确认 AI 写操作(ADR-016)");
    expect(SCOPES.find((s) => s.name === "shared:team:manage")?.description).toBe("管理团队（角色/权限）");
  });
});

describe("role templates", () => {
  it("lists 17 enterprise templates, platform_admin and five retired ones", () => {
    expect(ENTERPRISE_ROLES).toHaveLength(17);
    for (const n of ["owner", "enterprise_admin", "operator", "viewer", "compliance_officer"]) {
      expect(ENTERPRISE_ROLES).toContain(n);
    }
    expect(isEnterpriseRole("platform_admin")).toBe(true);
    expect(isEnterpriseRole("readonly")).toBe(false);
    const retired = ROLES.filter((r) => r.deprecated);
    expect(retired).toHaveLength(5);
    for (const r of retired) {
      expect(r.deprecated?.since).toBe("2026-06-15");
      expect(ENTERPRISE_ROLES).toContain(r.deprecated?.useInstead);
    }
    expect(retiredRole("readonly")).toEqual({ since: "2026-06-15", useInstead: "viewer" });
    expect(retiredRole("viewer")).toBeUndefined();
  });

  it.each([
    ["viewer", ["shared:install:read", "platform:openclaw:read"], ["shared:install:manage"]],
    ["report_viewer", ["shared:skill:read"], ["shared:skill:act"]],
    ["operator", ["shared:install:read", "shared:install:manage", "shared:extension:act", "shared:skill:act"], []],
  ])("gives %s its baseline", (name, present, absent) => {
    const t = withBaseline({ name, description: "", scopes: ["quorin:code:read"] });
    for (const s of present) expect(t.scopes).toContain(s);
    for (const s of absent) expect(t.scopes).not.toContain(s);
  });

  it("leaves platform_admin and retired templates without the baseline", () => {
    const bare = { description: "", scopes: ["quorin:code:read"] };
    expect(withBaseline({ name: "platform_admin", ...bare }).scopes).toEqual(["quorin:code:read"]);
    expect(withBaseline({ name: "old", ...bare, deprecated: { since: "x", useInstead: "viewer" } }).scopes).toEqual([
      "quorin:code:read",
    ]);
    expect(roleTemplate("viewer")?.scopes).toContain("shared:extension:read");
  });
});

describe("data tiers", () => {
  const p = (tier: number, extra: Partial<Principal> = {}): Principal => ({
    userId: "u1",
    tier,
    primaryDeptId: "1",
    managedDeptIds: ["7"],
    managedShopIds: ["s9"],
    ...extra,
  });
  it.each([
    [1, {}, true],
    [2, { deptId: "7" }, true],
    [2, { shopId: "s9" }, true],
    [2, { deptId: "1" }, false],
    [3, { deptId: "1" }, true],
    [3, { deptId: "12" }, false],
    [4, { deptPath: "1,4,9" }, true],
    [4, { deptPath: "12,13" }, false],
    [4, { deptPath: "3,1" }, true],
    [4, {}, false],
    [5, { ownerUserId: "u1" }, true],
    [5, { ownerUserId: "u2", deptId: "1" }, false],
  ] as const)("tier %i sees %j: %s", (tier, row, visible) => {
    expect(inTier(p(tier), row)).toBe(visible);
  });

  it("tier 4 is false without a primary department", () => {
    expect(inTier(p(4, { primaryDeptId: undefined }), { deptPath: "1,2" })).toBe(false);
  });

  it.each([
    [[], 5],
    [[3, 2, 4], 2],
    [[0, 6, 2.5, "1", null], 5],
    [[5, 1], 1],
  ] as const)("the effective tier of %j is %i", (sources, tier) => {
    expect(effectiveTier(sources)).toBe(tier);
  });
});

describe("department paths", () => {
  it.each([
    ["1,12", "1", true],
    ["12", "1", false],
    ["12,13", "13", true],
    ["1,2", "12", false],
    ["", "1", false],
  ] as const)("%j in the subtree of %j: %s", (path, id, inside) => {
    expect(inSubtree(path, id)).toBe(inside);
  });

  it("moves the subtree of 1 and never touches 12", () => {
    const depts = [
      { id: "1", treePath: "1" },
      { id: "2", treePath: "1,2" },
      { id: "3", treePath: "1,2,3" },
      { id: "12", treePath: "12" },
      { id: "13", treePath: "12,13" },
      { id: "5", treePath: "5" },
    ];
    expect(Object.fromEntries(movedPaths(depts, "1", "1", "5"))).toEqual({ "1": "5,1", "2": "5,1,2", "3": "5,1,2,3" });
    expect(Object.fromEntries(movedPaths(depts, "2", "1,2", undefined))).toEqual({ "2": "2", "3": "2,3" });
    expect(childPath(undefined, "9")).toBe("9");
    expect(childPath("1,2", "9")).toBe("1,2,9");
  });
});

describe("sub-admin grants", () => {
  const grant = (over: Partial<SubAdminGrant> = {}): SubAdminGrant => ({
    userId: "u1",
    moduleScopes: ["wms:*", "quorin:code:read"],
    dataScope: 3,
    managedDeptIds: ["7"],
    managedShopIds: [],
    moduleDataScopes: { "wms:*": { dataScope: 2, managedDeptIds: ["12"] } },
    grantedAt: "2026-01-01",
    ...over,
  });

  it("expands patterns and ignores revoked grants", () => {
    const scopes = grantScopes([grant()]);
    expect(scopes).toContain("wms:inventory:read");
    expect(scopes).toContain("quorin:code:read");
    expect(scopes).not.toContain("quorin:code:create");
    expect(scopes.filter((s) => s.startsWith("wms:"))).toHaveLength(52);
    expect(grantScopes([grant({ revokedAt: "2026-02-01" })])).toEqual([]);
  });

  it.each([
    ["wms:*", true],
    ["quorin:code:read", true],
    ["nothere:*", false],
    ["quorin:code:fly", false],
  ])("pattern %s is valid: %s", (pattern, valid) => {
    expect(isValidPattern(pattern)).toBe(valid);
  });

  it.each([
    ["wms:inventory:read", 5, 2, ["12"]],
    ["quorin:code:read", 5, 3, ["7"]],
    ["quorin:code:read", 1, 1, ["7"]],
    ["crm:lead:read", 4, 4, []],
  ] as const)("tier for %s from baseline %i is %i", (scope, baseline, tier, depts) => {
    const r = scopeTier(scope, [grant()], baseline);
    expect(r.tier).toBe(tier);
    expect(r.managedDeptIds).toEqual(depts);
  });
});

describe("field redaction and keys", () => {
  it("drops masked columns of the row's table only", () => {
    const row = { id: "u1", primaryEmail: "a@b", phone: "1", last_active_at: "t" };
    expect(redactRow("users", row, ["users.primary_email", "users.last_active_at", "shops.phone", "bad"])).toEqual({
      id: "u1",
      phone: "1",
    });
  });

  it.each([
    ["suppliers.contract_price", true],
    ["users.primaryEmail", true],
    ["suppliers", false],
    ["a.b.c", false],
    [".x", false],
    ["a b.c", false],
    ["1a.b", false],
  ])("field path %j is well-formed: %s", (path, ok) => {
    expect(isFieldPath(path)).toBe(ok);
  });

  it.each([
    ["promo_temp", null],
    ["  promo_temp  ", null],
    ["a1_b2", null],
    ["", "required"],
    ["   ", "required"],
    ["a__b", "invalid"],
    ["1abc", "invalid"],
    ["Promo", "invalid"],
    ["_lead", "invalid"],
    ["has-dash", "invalid"],
  ] as const)("role key %j: %s", (key, problem) => {
    expect(roleKeyProblem(key)).toBe(problem);
  });
});
