// Seller shops of the enterprise and the grants (shares) of shops to members.
import { list, num, optional, record, str, type Shape } from "../shape.ts";

export type ShopPermission = "read" | "write" | "admin";

export interface ShopReply {
  id: string;
  name?: string;
  shopName?: string;
  platformName?: string;
  platformCode?: string;
  platformId?: string;
  marketplace?: string;
  status?: string;
}

/** GET /seller/shops?limit= */
export interface ShopPage {
  data: ShopReply[];
  total?: number;
}

/** GET /enterprise-admin/shop-membership?limit= : one grant of a shop to a member. */
export interface ShopGrant {
  id: string;
  shopId: string;
  shopName?: string;
  userId: string;
  userDisplayName?: string;
  userEmail?: string;
  permission: ShopPermission | string;
  status?: string;
  expiresAt?: string | null;
  createdAt?: string;
}

export const shopReply: Shape<ShopReply> = record<ShopReply>({
  id: str,
  name: optional(str),
  shopName: optional(str),
  status: optional(str),
});
export const shopPage: Shape<ShopPage> = record<ShopPage>({ data: list(shopReply), total: optional(num) });

export const shopGrant: Shape<ShopGrant> = record<ShopGrant>({ id: str, shopId: str, userId: str, permission: str });
export const shopGrantList = list(shopGrant);
