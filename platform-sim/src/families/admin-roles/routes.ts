// The enterprise's roles and the shop resources granted to roles.
//
//   GET    /enterprises/{eid}/roles                    roles as the members page lists them
//   POST   /enterprises/{eid}/roles                    { name, description?, scopeNames }: a custom role
//   DELETE /enterprises/{eid}/roles/{roleId}           custom roles only; holders lose the role
//   POST   /enterprises/{eid}/roles/{roleId}/reset     system roles only: back to the template
//   POST   /enterprises/{eid}/reset-system-roles       every system role back to its template
//   GET    /enterprise-admin/roles                     roles with tier, masked fields, scopes, grant count
//   PATCH  /enterprise-admin/roles/{roleId}            { dataScope, sensitiveFieldsExcluded }
//   PUT    /enterprise-admin/roles/{roleId}/scopes     { scopes }
//   GET    /role-resource-grants?roleId={roleKey}
//   POST   /role-resource-grants                       { roleId: roleKey, resourceType: "shop", resourceId }
//   DELETE /role-resource-grants/{grantId}
//
// Keys follow the role-key rule, scopes must be grantable catalogue scopes and
// masked fields `table.column`, whatever the console checked before sending.
// The owner role cannot be changed: it is what keeps the enterprise administrable.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, int, readJsonObject, str } from "../../http.ts";
import type { AdminRoleReply } from "../../../../contract/admin/roles.ts";
import { isFieldPath, roleKeyProblem } from "../../../../contract/admin/permissions/index.ts";
import { refreshMemberScopes, refreshRoleHolders } from "../effective-permissions/resolve.ts";
import { grantableScopes, stringList } from "../members/routes.ts";
import { membersOf, ownEnterprise } from "../members/store.ts";
import { shopsOf } from "../shops/store.ts";
import { systemRoleSettings } from "./seed.ts";
import { grantsOf, requireRole, roles, rolesOf, type EnterpriseRole } from "./store.ts";
import { auditWrites } from "../admin-audit/store.ts";

const TEAM_MANAGE = "shared:team:manage";

function adminReply(ctx: SimContext, orgId: string, r: EnterpriseRole): AdminRoleReply {
  return {
    id: r.id,
    name: r.name,
    label: r.label,
    description: r.description,
    isSystem: r.isSystem,
    category: r.category,
    iconName: r.iconName,
    dataScope: r.dataScope,
    sensitiveFieldsExcluded: [...r.sensitiveFieldsExcluded],
    scopes: [...r.scopes],
    resourceGrantCount: grantsOf(ctx, orgId).filter((g) => g.roleKey === r.name).length,
  };
}

function changeable(role: EnterpriseRole): EnterpriseRole {
  if (role.name === "owner") fail(403, "系统角色「所有者」不可修改");
  return role;
}

function resetToTemplate(role: EnterpriseRole): void {
  Object.assign(role, systemRoleSettings(role.name));
}

export function register(api: SimApp, ctx: SimContext): void {
  auditWrites(api, ctx, "role", "/enterprises/:eid/roles", "/enterprise-admin/roles", "/role-resource-grants", {
    path: "/enterprises/:eid/reset-system-roles",
    verb: "reset-all",
  });
  roles.register(ctx);

  api.get("/enterprises/:eid/roles", (c) => {
    const orgId = ownEnterprise(c);
    return c.json(
      rolesOf(ctx, orgId).map((r) => ({
        id: r.id,
        name: r.name,
        label: r.label,
        isSystem: r.isSystem,
        scopes: [...r.scopes],
      })),
    );
  });

  api.post("/enterprises/:eid/roles", requireScope(TEAM_MANAGE), async (c) => {
    const orgId = ownEnterprise(c);
    const body = await readJsonObject(c);
    const name = str(body, "name", { max: 64 }) ?? "";
    const problem = roleKeyProblem(name);
    if (problem === "required") fail(400, "角色标识不能为空");
    if (problem === "invalid") fail(400, "角色标识非法:仅小写字母/数字/下划线,以字母开头,不含 __");
    const list = rolesOf(ctx, orgId);
    if (list.some((r) => r.name === name)) fail(409, `角色标识已存在: ${name}`);
    const scopes = grantableScopes(body.scopeNames === undefined ? [] : stringList(body, "scopeNames"));
    const role: EnterpriseRole = {
      id: ctx.store.nextId("rol"),
      name,
      label: name,
      description: str(body, "description", { max: 500 }) ?? "",
      isSystem: false,
      category: "custom",
      iconName: "KeyRound",
      dataScope: 5,
      sensitiveFieldsExcluded: [],
      scopes,
      createdAt: ctx.nowIso(),
    };
    list.push(role);
    return c.json(adminReply(ctx, orgId, role), 201);
  });

  api.delete("/enterprises/:eid/roles/:roleId", requireScope(TEAM_MANAGE), (c) => {
    const orgId = ownEnterprise(c);
    const role = requireRole(ctx, orgId, c.req.param("roleId"));
    if (role.isSystem) fail(400, "系统角色不能删除,只能重置");
    const store = roles.of(ctx, orgId);
    store.roles = store.roles.filter((r) => r !== role);
    store.grants = store.grants.filter((g) => g.roleKey !== role.name);
    const holders = membersOf(ctx, orgId).filter((m) => m.membership.roles.includes(role.name));
    for (const m of holders) {
      m.membership.roles = m.membership.roles.filter((k) => k !== role.name);
      refreshMemberScopes(ctx, orgId, m.user.id);
    }
    return c.body(null, 204);
  });

  api.post("/enterprises/:eid/roles/:roleId/reset", requireScope(TEAM_MANAGE), (c) => {
    const orgId = ownEnterprise(c);
    const role = requireRole(ctx, orgId, c.req.param("roleId"));
    if (!role.isSystem) fail(400, "只有系统角色可以重置");
    resetToTemplate(role);
    refreshRoleHolders(ctx, orgId, role.name);
    return c.json(adminReply(ctx, orgId, role));
  });

  api.post("/enterprises/:eid/reset-system-roles", requireScope(TEAM_MANAGE), (c) => {
    const orgId = ownEnterprise(c);
    const system = rolesOf(ctx, orgId).filter((r) => r.isSystem);
    for (const role of system) {
      resetToTemplate(role);
      refreshRoleHolders(ctx, orgId, role.name);
    }
    return c.json({ reset: system.length });
  });

  api.get("/enterprise-admin/roles", (c) => {
    const { orgId } = authOf(c);
    return c.json(rolesOf(ctx, orgId).map((r) => adminReply(ctx, orgId, r)));
  });

  api.patch("/enterprise-admin/roles/:roleId", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const role = changeable(requireRole(ctx, orgId, c.req.param("roleId")));
    const body = await readJsonObject(c);
    const dataScope = int(body, "dataScope", { min: 1, max: 5 });
    let fields: string[] | undefined;
    if (body.sensitiveFieldsExcluded !== undefined) {
      fields = stringList(body, "sensitiveFieldsExcluded");
      const bad = fields.find((f) => !isFieldPath(f));
      if (bad) fail(400, `屏蔽字段须为「表名.列名」: ${bad}`);
    }
    if (dataScope !== undefined) role.dataScope = dataScope;
    if (fields !== undefined) role.sensitiveFieldsExcluded = fields;
    refreshRoleHolders(ctx, orgId, role.name);
    return c.json(adminReply(ctx, orgId, role));
  });

  api.put("/enterprise-admin/roles/:roleId/scopes", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const role = changeable(requireRole(ctx, orgId, c.req.param("roleId")));
    role.scopes = grantableScopes(stringList(await readJsonObject(c), "scopes"));
    refreshRoleHolders(ctx, orgId, role.name);
    return c.json(adminReply(ctx, orgId, role));
  });

  const grantReply = (orgId: string, g: ReturnType<typeof grantsOf>[number]) => {
    const shop = shopsOf(ctx, orgId).shops.find((s) => s.id === g.resourceId);
    return {
      id: g.id,
      roleId: g.roleKey,
      resourceType: g.resourceType,
      resourceId: g.resourceId,
      ...(shop ? { resourceName: shop.name } : {}),
      createdAt: g.createdAt,
    };
  };

  api.get("/role-resource-grants", (c) => {
    const { orgId } = authOf(c);
    const roleKey = c.req.query("roleId");
    return c.json(
      grantsOf(ctx, orgId)
        .filter((g) => !roleKey || g.roleKey === roleKey)
        .map((g) => grantReply(orgId, g)),
    );
  });

  api.post("/role-resource-grants", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const body = await readJsonObject(c);
    const roleKey = str(body, "roleId", { required: true });
    str(body, "resourceType", { required: true, oneOf: ["shop"] });
    const resourceId = str(body, "resourceId", { required: true });
    if (!rolesOf(ctx, orgId).some((r) => r.name === roleKey)) fail(400, `角色不存在: ${roleKey}`);
    if (!shopsOf(ctx, orgId).shops.some((s) => s.id === resourceId)) fail(400, `店铺不存在: ${resourceId}`);
    const store = roles.of(ctx, orgId);
    if (store.grants.some((g) => g.roleKey === roleKey && g.resourceId === resourceId))
      fail(409, "该店铺已绑定到此角色");
    const grant = {
      id: ctx.store.nextId("rrg"),
      roleKey,
      resourceType: "shop" as const,
      resourceId,
      createdAt: ctx.nowIso(),
    };
    store.grants.push(grant);
    return c.json(grantReply(orgId, grant), 201);
  });

  api.delete("/role-resource-grants/:grantId", requireScope(TEAM_MANAGE), (c) => {
    const { orgId } = authOf(c);
    const store = roles.of(ctx, orgId);
    const grant = store.grants.find((g) => g.id === c.req.param("grantId"));
    if (!grant) fail(404, "授权不存在");
    store.grants = store.grants.filter((g) => g !== grant);
    return c.body(null, 204);
  });
}
