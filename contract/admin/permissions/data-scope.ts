// Data-scope tiers, department tree paths, sub-administrator grants and field
// redaction: the rules the platform applies to every row it answers with, kept
// here so the simulator applies them and the console describes them alike.
import { ALL_SCOPE_NAMES, isFieldPath } from "./catalogue.ts";

/** 1 (all data) to 5 (own data only); lower is broader. */
export type Tier = 1 | 2 | 3 | 4 | 5;

export function isTier(value: unknown): value is Tier {
  return typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 5;
}

export interface Principal {
  userId: string;
  tier: number;
  primaryDeptId?: string;
  managedDeptIds: readonly string[];
  managedShopIds: readonly string[];
}

export interface DataRow {
  deptId?: string;
  deptPath?: string;
  shopId?: string;
  ownerUserId?: string;
}

/** Whether `path` (comma-joined ids from the root) lies in the subtree of `id`: id 1 never matches 12. */
export function inSubtree(path: string | undefined, id: string | undefined): boolean {
  if (!path || !id) return false;
  return `,${path},`.includes(`,${id},`);
}

/** Whether the row lies inside the principal's tier (before any explicit share). */
export function inTier(p: Principal, row: DataRow): boolean {
  switch (p.tier) {
    case 1:
      return true;
    case 2:
      return (
        (row.deptId !== undefined && p.managedDeptIds.includes(row.deptId)) ||
        (row.shopId !== undefined && p.managedShopIds.includes(row.shopId))
      );
    case 3:
      return row.deptId !== undefined && row.deptId === p.primaryDeptId;
    case 4:
      return inSubtree(row.deptPath, p.primaryDeptId);
    default:
      return row.ownerUserId !== undefined && row.ownerUserId === p.userId;
  }
}

/** A row outside the tier is still visible when the resource is shared with the principal. */
export function rowVisible(p: Principal, row: DataRow, sharedWithPrincipal: () => boolean): boolean {
  return inTier(p, row) || sharedWithPrincipal();
}

/** The smallest valid tier of the sources (values outside 1 to 5 ignored); 5 with none. */
export function effectiveTier(sources: readonly unknown[]): Tier {
  let best: Tier = 5;
  for (const s of sources) if (isTier(s) && s < best) best = s;
  return best;
}

// --- department tree paths ----------------------------------------------------

/** A root's path is its own id; a child's is the parent's path, a comma and its id. */
export function childPath(parentPath: string | undefined, id: string): string {
  return parentPath ? `${parentPath},${id}` : id;
}

/**
 * The new paths after moving department `movedId` (old path `oldPath`) under a
 * parent with path `newParentPath` (none: to the top level). Only the moved
 * department and its subtree change: a path equal to the old path, or starting
 * with the old path followed by a comma. (A bare prefix test would also
 * rewrite "12" when "1" moves.)
 */
export function movedPaths(
  departments: ReadonlyArray<{ id: string; treePath: string }>,
  movedId: string,
  oldPath: string,
  newParentPath: string | undefined,
): Map<string, string> {
  const newPath = childPath(newParentPath, movedId);
  const out = new Map<string, string>();
  for (const d of departments) {
    if (d.treePath === oldPath) out.set(d.id, newPath);
    else if (d.treePath.startsWith(`${oldPath},`)) out.set(d.id, newPath + d.treePath.slice(oldPath.length));
  }
  return out;
}

// --- sub-administrator grants ------------------------------------------------------

export interface ModuleDataScope {
  dataScope: number;
  managedDeptIds?: string[];
  managedShopIds?: string[];
}

export interface SubAdminGrant {
  userId: string;
  moduleScopes: string[];
  dataScope: number;
  managedDeptIds: string[];
  managedShopIds: string[];
  moduleDataScopes?: Record<string, ModuleDataScope>;
  notes?: string;
  grantedAt: string;
  revokedAt?: string;
}

/** A full scope name matches itself; "x:*" matches every name starting with "x:". */
export function patternMatches(pattern: string, scope: string): boolean {
  return pattern.endsWith(":*") ? scope.startsWith(pattern.slice(0, -1)) : pattern === scope;
}

/** A pattern is valid when at least one catalogue scope matches it. */
export function isValidPattern(pattern: string, catalogue: readonly string[] = ALL_SCOPE_NAMES): boolean {
  return catalogue.some((s) => patternMatches(pattern, s));
}

const active = (grants: readonly SubAdminGrant[]) => grants.filter((g) => !g.revokedAt);

/** The scopes of a user's active grants: the union of their patterns' matches. */
export function grantScopes(
  grants: readonly SubAdminGrant[],
  catalogue: readonly string[] = ALL_SCOPE_NAMES,
): string[] {
  const out = new Set<string>();
  for (const g of active(grants)) {
    for (const pattern of g.moduleScopes) for (const s of catalogue) if (patternMatches(pattern, s)) out.add(s);
  }
  return [...out];
}

/** The grants' tier (the smallest global tier) and their unioned managed ids. */
export function grantsSummary(grants: readonly SubAdminGrant[]) {
  const list = active(grants);
  return {
    tier: list.length ? effectiveTier(list.map((g) => g.dataScope)) : undefined,
    managedDeptIds: [...new Set(list.flatMap((g) => g.managedDeptIds))],
    managedShopIds: [...new Set(list.flatMap((g) => g.managedShopIds))],
  };
}

/**
 * The tier for one scope: the smallest, starting from `baseline`, over every
 * active grant pattern that matches it of (the pattern's override tier, else
 * the grant's global tier); managed ids from the override when it has them,
 * else from the grant.
 */
export function scopeTier(scope: string, grants: readonly SubAdminGrant[], baseline: number) {
  let tier = isTier(baseline) ? baseline : 5;
  const managedDeptIds = new Set<string>();
  const managedShopIds = new Set<string>();
  for (const g of active(grants)) {
    for (const pattern of g.moduleScopes) {
      if (!patternMatches(pattern, scope)) continue;
      const override = g.moduleDataScopes?.[pattern];
      const t = override && isTier(override.dataScope) ? override.dataScope : g.dataScope;
      if (isTier(t) && t < tier) tier = t;
      for (const id of override?.managedDeptIds ?? g.managedDeptIds) managedDeptIds.add(id);
      for (const id of override?.managedShopIds ?? g.managedShopIds) managedShopIds.add(id);
    }
  }
  return { tier, managedDeptIds: [...managedDeptIds], managedShopIds: [...managedShopIds] };
}

// --- field redaction ----------------------------------------------------------

const camel = (column: string) => column.replace(/_([a-z0-9])/g, (_m, c: string) => c.toUpperCase());

/**
 * The row of `table` without the masked columns (`table.column`, the column
 * in snake case or as the row's own field name). Malformed paths mask nothing.
 */
export function redactRow<T extends Record<string, unknown>>(
  table: string,
  row: T,
  maskedPaths: readonly string[],
): Partial<T> {
  const out: Record<string, unknown> = { ...row };
  for (const p of maskedPaths) {
    if (!isFieldPath(p)) continue;
    const [t, column] = p.split(".") as [string, string];
    if (t !== table) continue;
    delete out[column];
    delete out[camel(column)];
  }
  return out as Partial<T>;
}

/**
 * The patterns whose module would be served at a broader tier if the grant
 * were saved without its per-module overrides: those whose override is
 * narrower (a higher number) than the global tier. Dropping the overrides
 * silently would widen their access.
 */
export function wideningWithoutOverrides(
  globalTier: number,
  overrides: Readonly<Record<string, ModuleDataScope>> | undefined,
): string[] {
  if (!overrides) return [];
  return Object.entries(overrides)
    .filter(([, o]) => isTier(o.dataScope) && isTier(globalTier) && o.dataScope > globalTier)
    .map(([pattern]) => pattern);
}
