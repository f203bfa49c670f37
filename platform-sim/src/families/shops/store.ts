// Seller shops of the enterprise and the grants (shares) of a shop to members.
import type { SimContext } from "../../context.ts";
import type { ShopPermission } from "../../../../contract/admin/shops.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { seedShops } from "./seed.ts";

export interface Shop {
  id: string;
  name: string;
  platformName: string;
  platformCode: string;
  marketplace?: string;
  status: "active" | "paused";
  /** The department that runs the shop, and the member who owns it (for data tiers). */
  deptId: string | null;
  ownerUserId: string | null;
  createdAt: string;
}

export interface ShopShare {
  id: string;
  shopId: string;
  userId: string;
  permission: ShopPermission;
  status: "active";
  expiresAt: string | null;
  createdAt: string;
}

export interface ShopGroup {
  id: string;
  name: string;
  description: string;
  shopIds: string[];
  createdAt: string;
}

export interface ShopsStore {
  shops: Shop[];
  shares: ShopShare[];
  groups?: ShopGroup[];
}

export const shops = enterpriseState<ShopsStore>("admin-shops", {
  empty: () => ({ shops: [], shares: [] }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedShops(s) } }),
});

export function shopsOf(ctx: SimContext, orgId: string): ShopsStore {
  return shops.of(ctx, orgId);
}

export function groupsOf(ctx: SimContext, orgId: string): ShopGroup[] {
  return (shopsOf(ctx, orgId).groups ??= []);
}

/**
 * Grants `permission` on each shop to each user; an existing grant of the pair
 * is skipped (not changed). Answers the counts and the pairs that failed.
 */
export function grantShops(
  ctx: SimContext,
  orgId: string,
  shopIds: readonly string[],
  userIds: readonly string[],
  permission: ShopPermission,
) {
  const store = shopsOf(ctx, orgId);
  let created = 0;
  let skipped = 0;
  for (const shopId of shopIds) {
    for (const userId of userIds) {
      if (store.shares.some((x) => x.shopId === shopId && x.userId === userId)) {
        skipped++;
        continue;
      }
      store.shares.push({
        id: ctx.store.nextId("shr"),
        shopId,
        userId,
        permission,
        status: "active",
        expiresAt: null,
        createdAt: ctx.nowIso(),
      });
      created++;
    }
  }
  return { created, skipped };
}
