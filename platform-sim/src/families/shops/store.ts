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

export interface ShopsStore {
  shops: Shop[];
  shares: ShopShare[];
}

export const shops = enterpriseState<ShopsStore>("admin-shops", {
  empty: () => ({ shops: [], shares: [] }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedShops(s) } }),
});

export function shopsOf(ctx: SimContext, orgId: string): ShopsStore {
  return shops.of(ctx, orgId);
}
