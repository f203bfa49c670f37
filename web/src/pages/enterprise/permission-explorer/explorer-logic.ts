// The permission explorer's rules: paging, endpoint availability, matrix
// columns and cells, and the role × namespace coverage.
import { APP_NAMESPACE_ORDER, ALL_SCOPE_NAMES, namespaceOfScope } from "@contract/admin/permissions/index.ts";
import type { EffectivePermissions } from "../../../api/admin";

export const PAGE = 25;

export interface RowState {
  data?: EffectivePermissions;
  loading: boolean;
  error?: unknown;
  unavailable: boolean;
}

/** Available when one answered, one is loading, or nobody is shown. */
export function endpointAvailable(rows: readonly RowState[]): boolean {
  return rows.length === 0 || rows.some((r) => r.data !== undefined || r.loading);
}

export function matrixColumns(rows: readonly RowState[], view: "module" | "shop"): string[] {
  const out = new Set<string>();
  for (const r of rows) {
    if (!r.data) continue;
    if (view === "module") for (const m of r.data.modules) out.add(m.app);
    else for (const s of r.data.shops) out.add(s.shopId);
  }
  return [...out].sort();
}

export type ModuleCell = { kind: "tier"; tier: number } | { kind: "granted" } | { kind: "none" };

export function moduleCell(data: EffectivePermissions | undefined, module: string): ModuleCell {
  if (!data || !data.modules.some((m) => m.app === module)) return { kind: "none" };
  const tier = data.dataScopePerModule[module];
  return typeof tier === "number" ? { kind: "tier", tier } : { kind: "granted" };
}

/** The tone of a shop permission chip. */
export function shopTone(permission: string): "caution" | "critical" | "info" | "positive" {
  if (permission === "manage" || permission === "write") return "caution";
  if (permission === "admin") return "critical";
  if (permission === "read") return "info";
  return "positive";
}

/** Namespaces with catalogue scopes, in the catalogue's order, without the platform's. */
export const COVERAGE_NAMESPACES: string[] = (() => {
  const present = new Set(ALL_SCOPE_NAMES.map(namespaceOfScope));
  const ordered = APP_NAMESPACE_ORDER.filter((ns) => present.has(ns));
  const rest = [...present].filter((ns) => !APP_NAMESPACE_ORDER.includes(ns) && ns !== "other");
  return [...ordered, ...rest].filter((ns) => ns !== "platform");
})();

export const namespaceTotal = (ns: string, catalogue: readonly string[] = ALL_SCOPE_NAMES) =>
  catalogue.filter((s) => namespaceOfScope(s) === ns).length;

export type CoverageCell = { kind: "none" } | { kind: "full" } | { kind: "partial"; have: number; total: number };

export function coverageCell(roleScopes: readonly string[], ns: string, total = namespaceTotal(ns)): CoverageCell {
  const have = roleScopes.filter((s) => namespaceOfScope(s) === ns).length;
  if (have === 0) return { kind: "none" };
  return have / total >= 0.95 ? { kind: "full" } : { kind: "partial", have, total };
}

export function missingScopes(
  roleScopes: readonly string[],
  ns: string,
  catalogue: readonly string[] = ALL_SCOPE_NAMES,
) {
  const held = new Set(roleScopes);
  return catalogue.filter((s) => namespaceOfScope(s) === ns && !held.has(s)).sort();
}
