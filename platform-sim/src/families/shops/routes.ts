// Seller shops and their grants to members, as far as the administration
// overview and the role editor read them.
//
//   GET /seller/shops?limit=                      { data, total } under the caller's data tier (or shared with them)
//   GET /enterprise-admin/shop-membership?limit=  grants of the shops the caller can see
import { authOf } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { queryInt } from "../../http.ts";
import { redactRow } from "../../../../contract/admin/permissions/index.ts";
import { departmentRow, resolveMember, visibleTo } from "../effective-permissions/resolve.ts";
import { memberOf } from "../members/store.ts";
import { shops, shopsOf, type Shop } from "./store.ts";

export function register(api: SimApp, ctx: SimContext): void {
  shops.register(ctx);

  const visibleShops = (orgId: string, userId: string) => {
    const caller = resolveMember(ctx, orgId, userId);
    const store = shopsOf(ctx, orgId);
    const shared = (s: Shop) => () => store.shares.some((x) => x.shopId === s.id && x.userId === userId);
    return {
      caller,
      list: store.shops.filter((s) =>
        visibleTo(
          caller,
          {
            ...departmentRow(ctx, orgId, s.deptId),
            shopId: s.id,
            ...(s.ownerUserId ? { ownerUserId: s.ownerUserId } : {}),
          },
          shared(s),
        ),
      ),
    };
  };

  api.get("/seller/shops", (c) => {
    const { orgId, userId } = authOf(c);
    const limit = queryInt(c, "limit", 50, 1, 500);
    const { caller, list } = visibleShops(orgId, userId);
    const data = list.slice(0, limit).map((s) =>
      redactRow(
        "shops",
        {
          id: s.id,
          name: s.name,
          platformName: s.platformName,
          platformCode: s.platformCode,
          ...(s.marketplace ? { marketplace: s.marketplace } : {}),
          status: s.status,
          createdAt: s.createdAt,
        },
        caller.fieldsExcluded,
      ),
    );
    return c.json({ data, total: list.length });
  });

  api.get("/enterprise-admin/shop-membership", (c) => {
    const { orgId, userId } = authOf(c);
    const limit = queryInt(c, "limit", 200, 1, 2000);
    const { list } = visibleShops(orgId, userId);
    const byId = new Map(list.map((s) => [s.id, s]));
    const rows = shopsOf(ctx, orgId)
      .shares.filter((g) => byId.has(g.shopId))
      .slice(0, limit)
      .map((g) => {
        const member = memberOf(ctx, orgId, g.userId);
        return {
          id: g.id,
          shopId: g.shopId,
          shopName: byId.get(g.shopId)?.name,
          userId: g.userId,
          userDisplayName: member?.user.displayName,
          userEmail: member?.user.email,
          permission: g.permission,
          status: g.status,
          expiresAt: g.expiresAt,
          createdAt: g.createdAt,
        };
      });
    return c.json(rows);
  });
}
