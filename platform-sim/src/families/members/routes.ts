// Team members of an enterprise (the administration console's members page).
//
//   GET    /enterprises/{eid}/users?includePending=true   members under the caller's data tier, masked fields removed
//   POST   /enterprises/{eid}/invitations                  { email, roleIds } → the invitation (a new pending member)
//   PATCH  /enterprises/{eid}/members/{userId}/roles       { roleIds }
//   GET    /enterprises/{eid}/members/{userId}/direct-scopes   → { scopes }
//   PUT    /enterprises/{eid}/members/{userId}/direct-scopes   { scopes }: catalogue scopes an enterprise may grant
//   DELETE /enterprises/{eid}/users/{userId}                removes the member from the enterprise
//   POST   /hris/sync/{provider}/contacts                   imports the provider's directory → { empCreated, empUpdated, empResigned }
//
// Changes take effect at the member's next sign-in: the scopes their token
// will carry are recomputed from roles, direct scopes and grants.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import type { User } from "../../state.ts";
import { IM_PLATFORMS, type ImPlatform, type MemberReply } from "../../../../contract/admin/members.ts";
import { isCatalogueScope, isPlatformOnlyScope, redactRow } from "../../../../contract/admin/permissions/index.ts";
import { rolesOf, type EnterpriseRole } from "../admin-roles/store.ts";
import { departmentsOf, primaryDepartment } from "../departments/store.ts";
import { departmentRow, refreshMemberScopes, resolveMember, visibleTo } from "../effective-permissions/resolve.ts";
import { shopsOf } from "../shops/store.ts";
import { subAdmins } from "../sub-admins/store.ts";
import { extraOf, isActivated, members, membersOf, ownEnterprise, requireMember, type Member } from "./store.ts";
import { auditWrites } from "../admin-audit/store.ts";

export const TEAM_MANAGE = "shared:team:manage";
export const TEAM_CREATE = "shared:team:create";

const EMAIL_RE = /^[^\s@]+@[^\s@]+$/;

export function stringList(body: JsonObject, key: string): string[] {
  const raw = body[key];
  if (!Array.isArray(raw) || raw.some((v) => typeof v !== "string")) fail(400, `字段 ${key} 必须是字符串列表`);
  return [...new Set((raw as string[]).map((v) => v.trim()).filter(Boolean))];
}

/** Role ids of the enterprise, as keys; an unknown id is refused. */
function roleKeysOf(roles: EnterpriseRole[], roleIds: string[]): string[] {
  return roleIds.map((id) => {
    const role = roles.find((r) => r.id === id);
    if (!role) fail(400, `角色不存在: ${id}`);
    return role.name;
  });
}

/** Scopes an enterprise may grant: catalogue scopes, never the platform operator's. */
export function grantableScopes(scopes: string[]): string[] {
  for (const s of scopes) {
    if (!isCatalogueScope(s)) fail(400, `未知的权限点: ${s}`);
    if (isPlatformOnlyScope(s)) fail(400, `平台级权限点不能授予企业成员: ${s}`);
  }
  return scopes;
}

export function memberReply(ctx: SimContext, orgId: string, m: Member): MemberReply {
  const roles = rolesOf(ctx, orgId);
  const extra = extraOf(ctx, orgId, m.user.id);
  const held = m.membership.roles.map((key) => {
    const role = roles.find((r) => r.name === key);
    return role ? { id: role.id, name: role.name, label: role.label } : { name: key };
  });
  return {
    id: m.user.id,
    username: m.user.username,
    name: m.user.displayName,
    primaryEmail: m.user.email,
    ...(m.user.avatarUrl ? { avatar: m.user.avatarUrl } : {}),
    joinedAt: m.membership.joinedAt,
    ...(extra.lastActiveAt ? { lastActiveAt: extra.lastActiveAt } : {}),
    disabled: extra.disabled,
    roles: held,
    roleIds: held.flatMap((r) => ("id" in r && r.id ? [r.id] : [])),
    ...(isActivated(m) ? { logtoUserId: `lg_${m.user.id.replace(/^usr_/, "")}` } : {}),
    source: extra.source,
    imPlatform: extra.imPlatform ?? null,
  };
}

const CONTACT_NAMES: Record<ImPlatform, string[]> = {
  feishu: ["沈佳宁", "陆子墨"],
  dingtalk: ["顾一帆", "程若琳"],
  wecom: ["江晚晴", "叶知秋"],
};

export function register(api: SimApp, ctx: SimContext): void {
  auditWrites(
    api,
    ctx,
    "member",
    "/enterprises/:eid/invitations",
    "/enterprises/:eid/members",
    "/enterprises/:eid/users",
    {
      path: "/hris/sync",
      verb: "contacts.sync",
    },
  );
  members.register(ctx);

  api.get("/enterprises/:eid/users", (c) => {
    const orgId = ownEnterprise(c);
    const caller = resolveMember(ctx, orgId, authOf(c).userId);
    const includePending = c.req.query("includePending") === "true";
    const depts = departmentsOf(ctx, orgId);
    const rows = membersOf(ctx, orgId)
      .filter((m) => includePending || isActivated(m))
      .filter((m) =>
        visibleTo(caller, {
          ...departmentRow(ctx, orgId, primaryDepartment(depts, m.user.id)?.id),
          ownerUserId: m.user.id,
        }),
      )
      .map((m) => redactRow("users", { ...memberReply(ctx, orgId, m) }, caller.fieldsExcluded));
    return c.json(rows);
  });

  api.post("/enterprises/:eid/invitations", requireScope(TEAM_CREATE, TEAM_MANAGE), async (c) => {
    const orgId = ownEnterprise(c);
    const body = await readJsonObject(c);
    const email = str(body, "email", { required: true, max: 254 }).toLowerCase();
    if (!EMAIL_RE.test(email)) fail(400, "邮箱地址无效");
    const roleIds = body.roleIds === undefined ? [] : stringList(body, "roleIds");
    const keys = roleKeysOf(rolesOf(ctx, orgId), roleIds);
    const existing = membersOf(ctx, orgId).find((m) => m.user.email.toLowerCase() === email);
    if (existing && isActivated(existing)) fail(409, "该邮箱已是企业成员");
    let user: User;
    if (existing) {
      // Inviting a pending member again renews the invitation with the roles given now.
      user = existing.user;
      existing.membership.roles = keys;
    } else {
      user = {
        id: ctx.store.nextId("usr"),
        username: email.split("@")[0] ?? email,
        displayName: "",
        email,
        phone: null,
        avatarUrl: null,
        status: "pending",
        password: null,
        createdAt: ctx.nowIso(),
      };
      ctx.store.core.users.set(user.id, user);
      ctx.store.core.memberships.push({
        userId: user.id,
        enterpriseId: orgId,
        roles: keys,
        scopes: [],
        products: ["quorin"],
        joinedAt: ctx.nowIso(),
      });
    }
    refreshMemberScopes(ctx, orgId, user.id);
    const invitation = {
      id: ctx.store.nextId("inv"),
      userId: user.id,
      email,
      roleIds,
      invitedAt: ctx.nowIso(),
      invitedBy: authOf(c).userId,
    };
    members.of(ctx, orgId).invitations.push(invitation);
    const { invitedBy: _by, ...reply } = invitation;
    return c.json(reply, existing ? 200 : 201);
  });

  api.patch("/enterprises/:eid/members/:userId/roles", requireScope(TEAM_MANAGE), async (c) => {
    const orgId = ownEnterprise(c);
    const m = requireMember(ctx, orgId, c.req.param("userId"));
    const body = await readJsonObject(c);
    m.membership.roles = roleKeysOf(rolesOf(ctx, orgId), stringList(body, "roleIds"));
    refreshMemberScopes(ctx, orgId, m.user.id);
    return c.body(null, 204);
  });

  api.get("/enterprises/:eid/members/:userId/direct-scopes", (c) => {
    const orgId = ownEnterprise(c);
    const m = requireMember(ctx, orgId, c.req.param("userId"));
    return c.json({ scopes: [...extraOf(ctx, orgId, m.user.id).directScopes] });
  });

  api.put("/enterprises/:eid/members/:userId/direct-scopes", requireScope(TEAM_MANAGE), async (c) => {
    const orgId = ownEnterprise(c);
    const m = requireMember(ctx, orgId, c.req.param("userId"));
    const body = await readJsonObject(c);
    extraOf(ctx, orgId, m.user.id).directScopes = grantableScopes(stringList(body, "scopes"));
    refreshMemberScopes(ctx, orgId, m.user.id);
    return c.body(null, 204);
  });

  api.delete("/enterprises/:eid/users/:userId", requireScope(TEAM_MANAGE), (c) => {
    const orgId = ownEnterprise(c);
    const m = requireMember(ctx, orgId, c.req.param("userId"));
    const core = ctx.store.core;
    core.memberships.splice(core.memberships.indexOf(m.membership), 1);
    // Nothing of the enterprise stays attached to the former member.
    members.of(ctx, orgId).extras.delete(m.user.id);
    const depts = departmentsOf(ctx, orgId);
    depts.members = depts.members.filter((row) => row.userId !== m.user.id);
    for (const d of depts.departments) if (d.leaderUserId === m.user.id) d.leaderUserId = null;
    const shops = shopsOf(ctx, orgId);
    shops.shares = shops.shares.filter((s) => s.userId !== m.user.id);
    const sub = subAdmins.of(ctx, orgId);
    sub.grants = sub.grants.filter((g) => g.userId !== m.user.id);
    return c.body(null, 204);
  });

  api.post("/hris/sync/:provider/contacts", requireScope(TEAM_MANAGE), (c) => {
    const provider = c.req.param("provider") as ImPlatform;
    if (!IM_PLATFORMS.includes(provider)) fail(400, `不支持的通讯录来源: ${provider}`);
    const { orgId } = authOf(c);
    const store = members.of(ctx, orgId);
    const runs = store.syncRuns.get(provider) ?? 0;
    store.syncRuns.set(provider, runs + 1);
    const imported = membersOf(ctx, orgId).filter((m) => extraOf(ctx, orgId, m.user.id).imPlatform === provider);
    let created = 0;
    if (runs === 0) {
      // The first sync brings in colleagues the enterprise had not added yet.
      CONTACT_NAMES[provider].forEach((displayName, i) => {
        const email = `${provider}.${i + 1}@${orgId}.example`;
        if (membersOf(ctx, orgId).some((m) => m.user.email === email)) return;
        const user: User = {
          id: ctx.store.nextId("usr"),
          username: `${provider}_${i + 1}`,
          displayName,
          email,
          phone: null,
          avatarUrl: null,
          status: "pending",
          password: null,
          createdAt: ctx.nowIso(),
        };
        ctx.store.core.users.set(user.id, user);
        ctx.store.core.memberships.push({
          userId: user.id,
          enterpriseId: orgId,
          roles: [],
          scopes: [],
          products: ["quorin"],
          joinedAt: ctx.nowIso(),
        });
        store.extras.set(user.id, { source: "im", imPlatform: provider, disabled: false, directScopes: [] });
        created++;
      });
    }
    return c.json({ empCreated: created, empUpdated: imported.length, empResigned: 0 });
  });
}
