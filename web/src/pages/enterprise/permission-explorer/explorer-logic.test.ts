import { describe, expect, it } from "vitest";
import type { EffectivePermissions } from "../../../api/admin";
import {
  COVERAGE_NAMESPACES,
  coverageCell,
  endpointAvailable,
  matrixColumns,
  missingScopes,
  moduleCell,
  shopTone,
  type RowState,
} from "./explorer-logic";

const perms = (modules: string[], tiers: Record<string, number>, shops: string[] = []): EffectivePermissions => ({
  scopes: [],
  modules: modules.map((app) => ({ app, scopes: [] })),
  shops: shops.map((shopId) => ({ shopId, permission: "read", via: "share" })),
  fieldsExcluded: [],
  sources: [],
  dataScopePerModule: tiers,
});

describe("permission explorer", () => {
  it.each([
    [[], true],
    [[{ loading: true, unavailable: false }], true],
    [[{ loading: false, unavailable: true, error: 1 }], false],
    [
      [
        { loading: false, unavailable: true, error: 1 },
        { loading: false, unavailable: false, data: perms([], {}) },
      ],
      true,
    ],
  ] as Array<[RowState[], boolean]>)("availability of %j is %s", (rows, ok) => {
    expect(endpointAvailable(rows)).toBe(ok);
  });

  it("takes sorted columns from members with data; a failed member shows dashes", () => {
    const rows: RowState[] = [
      { loading: false, unavailable: false, data: perms(["wms", "quorin"], { quorin: 3 }, ["s2"]) },
      { loading: false, unavailable: false, error: new Error("x") },
      { loading: false, unavailable: false, data: perms(["crm"], {}, ["s1"]) },
    ];
    expect(matrixColumns(rows, "module")).toEqual(["crm", "quorin", "wms"]);
    expect(matrixColumns(rows, "shop")).toEqual(["s1", "s2"]);
    expect(moduleCell(rows[0]!.data, "quorin")).toEqual({ kind: "tier", tier: 3 });
    expect(moduleCell(rows[0]!.data, "wms")).toEqual({ kind: "granted" });
    expect(moduleCell(rows[0]!.data, "crm")).toEqual({ kind: "none" });
    expect(moduleCell(undefined, "quorin")).toEqual({ kind: "none" });
  });

  it.each([
    ["manage", "caution"],
    ["write", "caution"],
    ["admin", "critical"],
    ["read", "info"],
    ["owner", "positive"],
  ])("shop permission %s has tone %s", (p, tone) => {
    expect(shopTone(p)).toBe(tone);
  });

  it("covers namespaces in catalogue order without the platform's", () => {
    expect(COVERAGE_NAMESPACES.slice(0, 3)).toEqual(["launcher", "shared", "shop"]);
    expect(COVERAGE_NAMESPACES).not.toContain("platform");
    expect(COVERAGE_NAMESPACES).toContain("quorin");
  });

  it("rates 19 of 20 full, 1 of 20 partial with 19 missing, none as a dash", () => {
    const catalogue = Array.from({ length: 20 }, (_, i) => `ns:r${String(i).padStart(2, "0")}:read`);
    expect(coverageCell(catalogue.slice(0, 19), "ns", 20)).toEqual({ kind: "full" });
    expect(coverageCell(catalogue.slice(0, 1), "ns", 20)).toEqual({ kind: "partial", have: 1, total: 20 });
    expect(missingScopes(catalogue.slice(0, 1), "ns", catalogue)).toHaveLength(19);
    expect(coverageCell([], "ns", 20)).toEqual({ kind: "none" });
  });
});
