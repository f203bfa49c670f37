// Seller shops and their grants to members, as far as the administration
// overview and the role editor read them.
//
//   GET /seller/shops?limit=                      { data, total } under the caller's data tier (or shared with them)
//   GET /enterprise-admin/shop-membership?limit=  grants of the shops the caller can see
//   POST /enterprise-admin/shop-membership         { shopIds, shopGroupIds?, userIds, deptIds?, permission }
//                                                  groups and departments expand; → { created, skipped, failed }
//   POST /enterprise-admin/shop-membership/bulk-revoke  { shareIds }
//   DELETE /enterprise-admin/shop-membership/{id}
//   GET|POST /enterprise-admin/shop-groups, GET …/{id}/members, PATCH|DELETE …/{id}
//
// Writes need shop:account:manage or shared:team:manage; every id must be this
// enterprise's (an unknown one is refused, never skipped).
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, queryInt, readJsonObject, str, type JsonObject } from "../../http.ts";
import type { ShopPermission } from "../../../../contract/admin/shops.ts";
import { departmentsOf } from "../departments/store.ts";
import { stringList } from "../members/routes.ts";
import { redactRow } from "../../../../contract/admin/permissions/index.ts";
import { departmentRow, resolveMember, visibleTo } from "../effective-permissions/resolve.ts";
import { memberOf } from "../members/store.ts";
import { grantShops, groupsOf, shops, shopsOf, type Shop, type ShopGroup } from "./store.ts";

const SHOP_WRITE = ["shop:account:manage", "shared:team:manage"];
const PERMISSIONS: readonly ShopPermission[] = ["read", "write", "admin"];

const optionalList = (body: JsonObject, key: string) => (body[key] === undefined ? [] : stringList(body, key));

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

  const known = (ids: string[], has: (id: string) => boolean, what: string) => {
    for (const id of ids) if (!has(id)) fail(400, `${what}不属于本企业: ${id}`);
    return ids;
  };
  const shopIdsOf = (orgId: string, body: JsonObject, key: string) => {
    const store = shopsOf(ctx, orgId);
    return known(optionalList(body, key), (id) => store.shops.some((s) => s.id === id), "店铺");
  };

  api.post("/enterprise-admin/shop-membership", requireScope(...SHOP_WRITE), async (c) => {
    const { orgId } = authOf(c);
    const body = await readJsonObject(c);
    const permission = str(body, "permission", { required: true, oneOf: PERMISSIONS }) as ShopPermission;
    const groups = groupsOf(ctx, orgId);
    const groupIds = known(optionalList(body, "shopGroupIds"), (id) => groups.some((g) => g.id === id), "店铺群");
    const deptStore = departmentsOf(ctx, orgId);
    const deptIds = known(
      optionalList(body, "deptIds"),
      (id) => deptStore.departments.some((d) => d.id === id),
      "部门",
    );
    const userIds = known(optionalList(body, "userIds"), (id) => memberOf(ctx, orgId, id) !== undefined, "成员");
    const shopIds = new Set([
      ...shopIdsOf(orgId, body, "shopIds"),
      ...groups.filter((g) => groupIds.includes(g.id)).flatMap((g) => g.shopIds),
    ]);
    const users = new Set([
      ...userIds,
      ...deptStore.members.filter((m) => deptIds.includes(m.deptId)).map((m) => m.userId),
    ]);
    if (shopIds.size === 0 || users.size === 0) fail(400, "请至少各选一个店铺(或店铺群)与一个用户(或部门)");
    const result = grantShops(ctx, orgId, [...shopIds], [...users], permission);
    return c.json({ ...result, failed: [] });
  });

  const revoke = (orgId: string, ids: string[]) => {
    const store = shopsOf(ctx, orgId);
    for (const id of ids) if (!store.shares.some((x) => x.id === id)) fail(404, `绑定不存在: ${id}`);
    store.shares = store.shares.filter((x) => !ids.includes(x.id));
  };

  api.post("/enterprise-admin/shop-membership/bulk-revoke", requireScope(...SHOP_WRITE), async (c) => {
    const { orgId } = authOf(c);
    const ids = stringList(await readJsonObject(c), "shareIds");
    if (ids.length === 0) fail(400, "请选择要撤销的绑定");
    revoke(orgId, ids);
    return c.body(null, 204);
  });

  api.delete("/enterprise-admin/shop-membership/:id", requireScope(...SHOP_WRITE), (c) => {
    revoke(authOf(c).orgId, [c.req.param("id")]);
    return c.body(null, 204);
  });

  const requireGroup = (orgId: string, id: string): ShopGroup => {
    const g = groupsOf(ctx, orgId).find((x) => x.id === id);
    if (!g) fail(404, "店铺群不存在");
    return g;
  };

  api.get("/enterprise-admin/shop-groups", (c) => {
    const { orgId } = authOf(c);
    return c.json(
      groupsOf(ctx, orgId).map((g) => ({
        id: g.id,
        name: g.name,
        description: g.description,
        shopCount: g.shopIds.length,
        createdAt: g.createdAt,
      })),
    );
  });

  api.get("/enterprise-admin/shop-groups/:id/members", (c) =>
    c.json([...requireGroup(authOf(c).orgId, c.req.param("id")).shopIds]),
  );

  api.post("/enterprise-admin/shop-groups", requireScope(...SHOP_WRITE), async (c) => {
    const { orgId } = authOf(c);
    const body = await readJsonObject(c);
    const group: ShopGroup = {
      id: ctx.store.nextId("sgp"),
      name: str(body, "name", { required: true, max: 64 }),
      description: str(body, "description", { max: 500 }) ?? "",
      shopIds: shopIdsOf(orgId, body, "shopIds"),
      createdAt: ctx.nowIso(),
    };
    groupsOf(ctx, orgId).push(group);
    return c.json(group, 201);
  });

  api.patch("/enterprise-admin/shop-groups/:id", requireScope(...SHOP_WRITE), async (c) => {
    const { orgId } = authOf(c);
    const group = requireGroup(orgId, c.req.param("id"));
    const body = await readJsonObject(c);
    if ("name" in body) group.name = str(body, "name", { required: true, max: 64 });
    if ("description" in body) group.description = str(body, "description", { max: 500 }) ?? "";
    if ("shopIds" in body) group.shopIds = shopIdsOf(orgId, body, "shopIds");
    return c.body(null, 204);
  });

  api.delete("/enterprise-admin/shop-groups/:id", requireScope(...SHOP_WRITE), (c) => {
    const { orgId } = authOf(c);
    const group = requireGroup(orgId, c.req.param("id"));
    const list = groupsOf(ctx, orgId);
    list.splice(list.indexOf(group), 1);
    return c.body(null, 204);
  });
}
