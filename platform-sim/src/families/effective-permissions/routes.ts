// A member's effective permissions, resolved from the simulator's own
// records. A `roles` parameter from the client is ignored: what a member may do
// never depends on what the asker claims they hold.
//
//   GET /enterprise-admin/effective-permissions?userId=   needs a shared:team:* scope
import { authOf } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail } from "../../http.ts";
import { memberOf } from "../members/store.ts";
import { effectivePermissionsOf } from "./resolve.ts";

export function register(api: SimApp, ctx: SimContext): void {
  api.get("/enterprise-admin/effective-permissions", (c) => {
    const { orgId, scopes } = authOf(c);
    if (![...scopes].some((s) => s.startsWith("shared:team:"))) {
      fail(403, "权限不足: 需要 shared:team:* 权限", { requiredScopes: ["shared:team:read", "shared:team:manage"] });
    }
    const userId = c.req.query("userId")?.trim();
    if (!userId) fail(400, "缺少参数 userId");
    if (!memberOf(ctx, orgId, userId)) fail(404, "成员不存在");
    return c.json(effectivePermissionsOf(ctx, orgId, userId));
  });
}
