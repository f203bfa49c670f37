// Access requests members raise for shops, modules or roles.
//
//   GET  /enterprise-admin/permission-requests?state=&mine=1&limit=   newest first
//   POST /enterprise-admin/permission-requests      { targetType, targetIds, requestedPermission?, reason? }
//   POST /enterprise-admin/permission-requests/{id}/approve|reject   { note? }: shared:team:manage
//   POST /enterprise-admin/permission-requests/{id}/cancel           the requester only
//
// Only pending requests change. Approving one grants what it asked for: the
// shops shared with the requester, the module's scopes added directly (read
// level: its read-only scopes), or the role assigned; the requester carries it
// from their next sign-in.
import { authOf, requireScope, selfService } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, queryInt, readJsonObject, str } from "../../http.ts";
import type { AccessRequest } from "../../../../contract/admin/permission-requests.ts";
import {
  ENTERPRISE_GRANTABLE_SCOPE_NAMES,
  namespaceOfScope,
  READ_ONLY_SCOPE_NAMES,
  REQUESTABLE_MODULES,
} from "../../../../contract/admin/permissions/index.ts";
import type { ShopPermission } from "../../../../contract/admin/shops.ts";
import { rolesOf } from "../admin-roles/store.ts";
import { refreshMemberScopes } from "../effective-permissions/resolve.ts";
import { stringList } from "../members/routes.ts";
import { extraOf, requireMember } from "../members/store.ts";
import { grantShops, shopsOf } from "../shops/store.ts";
import { requests, requestsOf } from "./store.ts";

const TEAM_MANAGE = "shared:team:manage";
const TARGET_TYPES = ["shop", "module", "role"] as const;
const PERMISSIONS: readonly ShopPermission[] = ["read", "write", "admin"];

export function register(api: SimApp, ctx: SimContext): void {
  requests.register(ctx);

  api.get("/enterprise-admin/permission-requests", (c) => {
    const { orgId, userId } = authOf(c);
    const state = c.req.query("state");
    const mine = c.req.query("mine") === "1";
    const limit = queryInt(c, "limit", 200, 1, 500);
    return c.json(
      requestsOf(ctx, orgId)
        .filter((r) => (!state || r.state === state) && (!mine || r.requesterUserId === userId))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .slice(0, limit),
    );
  });

  /** Whether `id` names a target of `type` in this enterprise. */
  const targetKnown = (orgId: string, type: string, id: string) => {
    if (type === "shop") return shopsOf(ctx, orgId).shops.some((s) => s.id === id);
    if (type === "module") return REQUESTABLE_MODULES.includes(id);
    return rolesOf(ctx, orgId).some((r) => r.id === id && r.name !== "owner");
  };

  api.post("/enterprise-admin/permission-requests", selfService, async (c) => {
    const { orgId, userId } = authOf(c);
    requireMember(ctx, orgId, userId);
    const body = await readJsonObject(c);
    const targetType = str(body, "targetType", { required: true, oneOf: TARGET_TYPES });
    const targetIds = stringList(body, "targetIds");
    if (targetIds.length === 0) fail(400, "请至少选择一个申请目标");
    for (const id of targetIds) if (!targetKnown(orgId, targetType, id)) fail(400, `申请目标不存在: ${id}`);
    const requestedPermission = (str(body, "requestedPermission", { oneOf: PERMISSIONS }) ?? "read") as ShopPermission;
    const reason = str(body, "reason", { max: 500 });
    const request: AccessRequest = {
      id: ctx.store.nextId("prq"),
      requesterUserId: userId,
      targetType,
      targetIds,
      requestedPermission,
      ...(reason ? { reason } : {}),
      state: "pending",
      createdAt: ctx.nowIso(),
    };
    requestsOf(ctx, orgId).push(request);
    return c.json(request, 201);
  });

  const pending = (orgId: string, id: string): AccessRequest => {
    const r = requestsOf(ctx, orgId).find((x) => x.id === id);
    if (!r) fail(404, "申请不存在");
    if (r.state !== "pending") fail(409, "该申请已处理");
    return r;
  };

  const grant = (orgId: string, r: AccessRequest) => {
    const member = requireMember(ctx, orgId, r.requesterUserId);
    if (r.targetType === "shop") {
      // Targets may have gone since the request: grant the ones still there.
      const live = r.targetIds.filter((id) => shopsOf(ctx, orgId).shops.some((s) => s.id === id));
      grantShops(ctx, orgId, live, [member.user.id], r.requestedPermission);
    } else if (r.targetType === "module") {
      const pool = r.requestedPermission === "read" ? READ_ONLY_SCOPE_NAMES : ENTERPRISE_GRANTABLE_SCOPE_NAMES;
      const scopes = pool.filter((s) => r.targetIds.includes(namespaceOfScope(s)) && !s.startsWith("launcher:"));
      const extra = extraOf(ctx, orgId, member.user.id);
      extra.directScopes = [...new Set([...extra.directScopes, ...scopes])];
      refreshMemberScopes(ctx, orgId, member.user.id);
    } else {
      const keys = rolesOf(ctx, orgId)
        .filter((x) => r.targetIds.includes(x.id))
        .map((x) => x.name);
      member.membership.roles = [...new Set([...member.membership.roles, ...keys])];
      refreshMemberScopes(ctx, orgId, member.user.id);
    }
    // A shop grant changes what the member sees, not what they may do: their scopes stay as they are.
  };

  for (const [action, state] of [
    ["approve", "approved"],
    ["reject", "rejected"],
  ] as const) {
    api.post(`/enterprise-admin/permission-requests/:id/${action}`, requireScope(TEAM_MANAGE), async (c) => {
      const { orgId, userId } = authOf(c);
      const r = pending(orgId, c.req.param("id"));
      const note = str(await readJsonObject(c), "note", { max: 500 });
      if (state === "approved") grant(orgId, r);
      Object.assign(r, { state, decidedBy: userId, decidedAt: ctx.nowIso(), ...(note ? { decisionNote: note } : {}) });
      return c.body(null, 204);
    });
  }

  api.post("/enterprise-admin/permission-requests/:id/cancel", selfService, (c) => {
    const { orgId, userId } = authOf(c);
    const r = pending(orgId, c.req.param("id"));
    if (r.requesterUserId !== userId) fail(403, "只能撤销自己发起的申请");
    r.state = "cancelled";
    return c.body(null, 204);
  });
}
