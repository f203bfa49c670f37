// What a member may do, resolved from the simulator's own records: the roles
// they hold, the scopes granted to them directly, their sub-administrator
// grants and the shops shared with them or their roles. The data tiers and
// field masking of every administration read, the effective-permissions
// answer and the scopes of a member's next sign-in all come from here.
import type { SimContext } from "../../context.ts";
import type { EffectivePermissions, PermissionSource } from "../../../../contract/admin/effective-permissions.ts";
import {
  effectiveTier,
  grantScopes,
  grantsSummary,
  namespaceOfScope,
  rowVisible,
  scopeTier,
  sortNamespaces,
  type DataRow,
  type Principal,
} from "../../../../contract/admin/permissions/index.ts";
import { grantsOf, roleByKey, type EnterpriseRole } from "../admin-roles/store.ts";
import { departmentsOf, primaryDepartment } from "../departments/store.ts";
import { extraOf, memberOf, membersOf } from "../members/store.ts";
import { shopsOf } from "../shops/store.ts";
import { grantsOfUser } from "../sub-admins/store.ts";

export interface Resolved {
  roles: EnterpriseRole[];
  direct: string[];
  scopes: string[];
  principal: Principal;
  fieldsExcluded: string[];
}

export function resolveMember(ctx: SimContext, orgId: string, userId: string): Resolved {
  const membership = memberOf(ctx, orgId, userId)?.membership;
  const roles = (membership?.roles ?? [])
    .map((key) => roleByKey(ctx, orgId, key))
    .filter((r): r is EnterpriseRole => r !== undefined);
  const direct = membership ? extraOf(ctx, orgId, userId).directScopes : [];
  const grants = grantsOfUser(ctx, orgId, userId);
  const summary = grantsSummary(grants);
  const scopes = new Set<string>([...roles.flatMap((r) => r.scopes), ...direct, ...grantScopes(grants)]);
  const primary = primaryDepartment(departmentsOf(ctx, orgId), userId);
  return {
    roles,
    direct,
    scopes: [...scopes],
    principal: {
      userId,
      tier: effectiveTier([...roles.map((r) => r.dataScope), summary.tier]),
      ...(primary ? { primaryDeptId: primary.id } : {}),
      managedDeptIds: summary.managedDeptIds,
      managedShopIds: summary.managedShopIds,
    },
    fieldsExcluded: [...new Set(roles.flatMap((r) => r.sensitiveFieldsExcluded))],
  };
}

/**
 * Writes what a member will carry at their next sign-in: the application
 * access grants they hold (launcher scopes, managed elsewhere) plus what
 * their roles, direct scopes and grants resolve to.
 */
export function refreshMemberScopes(ctx: SimContext, orgId: string, userId: string): void {
  const membership = memberOf(ctx, orgId, userId)?.membership;
  if (!membership) return;
  const launcher = membership.scopes.filter((s) => s.startsWith("launcher:"));
  membership.scopes = [...new Set([...launcher, ...resolveMember(ctx, orgId, userId).scopes])];
}

/** After a role's scopes changed: every holder of the role. */
export function refreshRoleHolders(ctx: SimContext, orgId: string, roleKey: string): void {
  for (const m of membersOf(ctx, orgId)) {
    if (m.membership.roles.includes(roleKey)) refreshMemberScopes(ctx, orgId, m.user.id);
  }
}

/** Whether `row` is visible to the caller under their data tier (or because it is shared with them). */
export function visibleTo(resolved: Resolved, row: DataRow, shared: () => boolean = () => false): boolean {
  return rowVisible(resolved.principal, row, shared);
}

/** The row's department fields, for tier checks of rows that belong to a department. */
export function departmentRow(ctx: SimContext, orgId: string, deptId: string | null | undefined) {
  if (!deptId) return {};
  const d = departmentsOf(ctx, orgId).departments.find((x) => x.id === deptId);
  return d ? { deptId: d.id, deptPath: d.treePath } : { deptId };
}

export function effectivePermissionsOf(ctx: SimContext, orgId: string, userId: string): EffectivePermissions {
  const r = resolveMember(ctx, orgId, userId);
  const grants = grantsOfUser(ctx, orgId, userId).filter((g) => !g.revokedAt);
  const scopes = [...r.scopes].sort();

  const byModule = new Map<string, string[]>();
  for (const s of scopes) {
    const app = namespaceOfScope(s);
    byModule.set(app, [...(byModule.get(app) ?? []), s]);
  }
  const apps = sortNamespaces([...byModule.keys()]);
  const dataScopePerModule: Record<string, number> = {};
  for (const app of apps) {
    const moduleScopes = byModule.get(app) ?? [];
    // The roles' tier where a role brings scopes of this module; grants may narrow the number further.
    const baseline = effectiveTier(
      r.roles.filter((role) => role.scopes.some((s) => moduleScopes.includes(s))).map((role) => role.dataScope),
    );
    dataScopePerModule[app] = Math.min(...moduleScopes.map((s) => scopeTier(s, grants, baseline).tier));
  }

  const store = shopsOf(ctx, orgId);
  const shopName = (id: string) => store.shops.find((s) => s.id === id)?.name;
  const shops: EffectivePermissions["shops"] = [];
  for (const share of store.shares.filter((s) => s.userId === userId)) {
    if (shops.some((s) => s.shopId === share.shopId)) continue;
    shops.push({ shopId: share.shopId, shopName: shopName(share.shopId), permission: share.permission, via: "share" });
  }
  const roleKeys = r.roles.map((role) => role.name);
  const roleGrants = grantsOf(ctx, orgId).filter((g) => roleKeys.includes(g.roleKey));
  for (const g of roleGrants) {
    if (shops.some((s) => s.shopId === g.resourceId)) continue;
    shops.push({ shopId: g.resourceId, shopName: shopName(g.resourceId), permission: "read", via: "role" });
  }

  const sources: PermissionSource[] = [
    ...r.roles.map((role) => ({ type: "role", label: role.label, detail: role.name })),
    ...grants.map((g) => ({ type: "sub-admin", label: g.notes || undefined, detail: g.moduleScopes.join(", ") })),
    ...(r.direct.length ? [{ type: "share", label: "附加 scope", detail: r.direct.join(", ") }] : []),
    ...store.shares
      .filter((s) => s.userId === userId)
      .map((s) => ({ type: "share", label: shopName(s.shopId), detail: `shop:${s.shopId} · ${s.permission}` })),
    ...roleGrants.map((g) => ({
      type: "role-resource",
      label: shopName(g.resourceId),
      detail: `${g.roleKey} → shop:${g.resourceId}`,
    })),
  ];

  return {
    scopes,
    modules: apps.map((app) => ({ app, scopes: byModule.get(app) ?? [] })),
    shops,
    fieldsExcluded: r.fieldsExcluded,
    sources,
    dataScopePerModule,
  };
}
