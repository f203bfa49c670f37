// The enterprise's roles: system roles made from the platform's templates
// (customisable, resettable) and custom roles, plus the shop resources granted
// to a role. Members hold roles by key (core memberships).
import type { SimContext } from "../../context.ts";
import { fail } from "../../http.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { seedRoles, SYSTEM_ROLE_NAMES, systemRole } from "./seed.ts";

export interface EnterpriseRole {
  id: string;
  name: string;
  label: string;
  description: string;
  isSystem: boolean;
  category: string;
  iconName: string;
  dataScope: number;
  sensitiveFieldsExcluded: string[];
  scopes: string[];
  createdAt: string;
}

export interface RoleGrant {
  id: string;
  /** The role's key (grants follow the key, not the id). */
  roleKey: string;
  resourceType: "shop";
  resourceId: string;
  createdAt: string;
}

export interface RolesStore {
  roles: EnterpriseRole[];
  grants: RoleGrant[];
}

export const roles = enterpriseState<RolesStore>("admin-roles", {
  empty: (ctx) => ({
    // Every enterprise starts with the system roles.
    roles: SYSTEM_ROLE_NAMES.map((name) => systemRole(name, ctx.store.nextId("rol"), ctx.nowIso())),
    grants: [],
  }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedRoles(s) } }),
});

export function rolesOf(ctx: SimContext, orgId: string): EnterpriseRole[] {
  return roles.of(ctx, orgId).roles;
}

/** A role by id, or by key (a reply without id is addressed by its key). */
export function findRole(ctx: SimContext, orgId: string, idOrKey: string): EnterpriseRole | undefined {
  const list = rolesOf(ctx, orgId);
  return list.find((r) => r.id === idOrKey) ?? list.find((r) => r.name === idOrKey);
}

export function requireRole(ctx: SimContext, orgId: string, idOrKey: string): EnterpriseRole {
  const role = findRole(ctx, orgId, idOrKey);
  if (!role) fail(404, "角色不存在");
  return role;
}

export function roleByKey(ctx: SimContext, orgId: string, key: string): EnterpriseRole | undefined {
  return rolesOf(ctx, orgId).find((r) => r.name === key);
}

export function grantsOf(ctx: SimContext, orgId: string): RoleGrant[] {
  return roles.of(ctx, orgId).grants;
}
