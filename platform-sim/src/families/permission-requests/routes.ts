// Access requests, as far as the administration overview counts them.
//
//   GET /enterprise-admin/permission-requests?state=&mine=1&limit=   newest first
import { authOf } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { queryInt } from "../../http.ts";
import { requests, requestsOf } from "./store.ts";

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
}
