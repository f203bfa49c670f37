// Sub-administrator grants: module patterns and data tiers delegated to a
// member on top of their roles.
//
//   GET    /sub-admins              every grant (revoked ones carry revokedAt)
//   GET    /sub-admins/templates    [{ id, label, description, moduleScopes, dataScope }]
//   POST   /sub-admins              { userId, moduleScopes, dataScope, managedDeptIds, managedShopIds, moduleDataScopes?, notes? }
//   PATCH  /sub-admins/{grantId}    the same without userId
//   DELETE /sub-admins/{grantId}    revokes (the grant stays, with revokedAt)
//
// Changes need shared:team:manage. Patterns must match a catalogue scope and
// none that is the platform operator's; ids must be this enterprise's; one
// active grant per member. A change rewrites the member's next-sign-in scopes.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import {
  ALL_SCOPE_NAMES,
  isPlatformOnlyScope,
  isTier,
  isValidPattern,
  patternMatches,
  type ModuleDataScope,
} from "../../../../contract/admin/permissions/index.ts";
import { departmentsOf } from "../departments/store.ts";
import { refreshMemberScopes } from "../effective-permissions/resolve.ts";
import { memberOf } from "../members/store.ts";
import { stringList } from "../members/routes.ts";
import { shopsOf } from "../shops/store.ts";
import { SUB_ADMIN_TEMPLATES } from "./seed.ts";
import { subAdmins, type StoredGrant } from "./store.ts";

const TEAM_MANAGE = "shared:team:manage";

function tierOf(body: JsonObject, key: string): number {
  const v = body[key];
  if (!isTier(v)) fail(400, `字段 ${key} 必须是 1 到 5 的整数`);
  return v;
}

function idList(body: JsonObject, key: string, known: (id: string) => boolean, what: string): string[] {
  if (body[key] === undefined) return [];
  const ids = stringList(body, key);
  for (const id of ids) if (!known(id)) fail(400, `${what}不属于本企业: ${id}`);
  return ids;
}

export function register(api: SimApp, ctx: SimContext): void {
  subAdmins.register(ctx);

  const grantsOf = (orgId: string) => subAdmins.of(ctx, orgId).grants;

  /** The grant fields of a create or update body, checked against this enterprise. */
  const grantFields = (orgId: string, body: JsonObject) => {
    const deptKnown = (id: string) => departmentsOf(ctx, orgId).departments.some((d) => d.id === id);
    const shopKnown = (id: string) => shopsOf(ctx, orgId).shops.some((s) => s.id === id);
    const moduleScopes = stringList(body, "moduleScopes");
    if (moduleScopes.length === 0) fail(400, "至少授予一个模块");
    for (const p of moduleScopes) {
      if (!isValidPattern(p)) fail(400, `模块范围不匹配任何权限点: ${p}`);
      if (ALL_SCOPE_NAMES.some((s) => patternMatches(p, s) && isPlatformOnlyScope(s))) {
        fail(400, `模块范围含平台级权限点,不能授予企业成员: ${p}`);
      }
    }
    const dataScope = tierOf(body, "dataScope");
    const managedDeptIds = idList(body, "managedDeptIds", deptKnown, "部门");
    const managedShopIds = idList(body, "managedShopIds", shopKnown, "店铺");
    let moduleDataScopes: Record<string, ModuleDataScope> | undefined;
    const raw = body.moduleDataScopes;
    if (raw !== undefined && raw !== null) {
      if (typeof raw !== "object" || Array.isArray(raw)) fail(400, "字段 moduleDataScopes 必须是对象");
      moduleDataScopes = {};
      for (const [pattern, value] of Object.entries(raw as Record<string, unknown>)) {
        if (!moduleScopes.includes(pattern)) fail(400, `按模块数据范围的模块未被授予: ${pattern}`);
        if (value === null || typeof value !== "object" || Array.isArray(value)) {
          fail(400, `按模块数据范围格式错误: ${pattern}`);
        }
        const o = value as JsonObject;
        moduleDataScopes[pattern] = {
          dataScope: tierOf(o, "dataScope"),
          managedDeptIds: idList(o, "managedDeptIds", deptKnown, "部门"),
          managedShopIds: idList(o, "managedShopIds", shopKnown, "店铺"),
        };
      }
    }
    const notes = str(body, "notes", { max: 500 });
    return {
      moduleScopes,
      dataScope,
      managedDeptIds,
      managedShopIds,
      ...(moduleDataScopes && Object.keys(moduleDataScopes).length ? { moduleDataScopes } : {}),
      ...(notes ? { notes } : {}),
    };
  };

  const requireGrant = (orgId: string, id: string): StoredGrant => {
    const g = grantsOf(orgId).find((x) => x.id === id);
    if (!g) fail(404, "授权不存在");
    return g;
  };

  api.get("/sub-admins", (c) => {
    const { orgId } = authOf(c);
    return c.json(
      grantsOf(orgId).map((g) => {
        const member = memberOf(ctx, orgId, g.userId);
        return { ...g, userDisplayName: member?.user.displayName, userEmail: member?.user.email };
      }),
    );
  });

  api.get("/sub-admins/templates", (c) => c.json(SUB_ADMIN_TEMPLATES));

  api.post("/sub-admins", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const body = await readJsonObject(c);
    const userId = str(body, "userId", { required: true });
    if (!memberOf(ctx, orgId, userId)) fail(400, "该用户不是本企业成员");
    if (grantsOf(orgId).some((g) => g.userId === userId && !g.revokedAt))
      fail(409, "该成员已是子管理员,请编辑其现有授权");
    const grant: StoredGrant = {
      id: ctx.store.nextId("sag"),
      userId,
      ...grantFields(orgId, body),
      grantedAt: ctx.nowIso(),
    };
    grantsOf(orgId).push(grant);
    refreshMemberScopes(ctx, orgId, userId);
    return c.json(grant, 201);
  });

  api.patch("/sub-admins/:grantId", requireScope(TEAM_MANAGE), async (c) => {
    const { orgId } = authOf(c);
    const grant = requireGrant(orgId, c.req.param("grantId"));
    if (grant.revokedAt) fail(409, "授权已撤销,不能修改");
    const fields = grantFields(orgId, await readJsonObject(c));
    delete grant.moduleDataScopes;
    delete grant.notes;
    Object.assign(grant, fields);
    refreshMemberScopes(ctx, orgId, grant.userId);
    return c.body(null, 204);
  });

  api.delete("/sub-admins/:grantId", requireScope(TEAM_MANAGE), (c) => {
    const { orgId } = authOf(c);
    const grant = requireGrant(orgId, c.req.param("grantId"));
    if (!grant.revokedAt) grant.revokedAt = ctx.nowIso();
    refreshMemberScopes(ctx, orgId, grant.userId);
    return c.body(null, 204);
  });
}
