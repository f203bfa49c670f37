// Seller shops of the enterprise and the grants (shares) of shops to members.
import { any, list, num, optional, record, str, type Shape } from "../shape.ts";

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

/** POST /enterprise-admin/shop-membership */
export interface BulkGrantResult {
  created: number;
  skipped: number;
  failed: unknown[];
}
export const bulkGrantResult: Shape<BulkGrantResult> = record<BulkGrantResult>({
  created: num,
  skipped: num,
  failed: list(any),
});

/** GET /enterprise-admin/shop-groups */
export interface ShopGroupReply {
  id: string;
  name: string;
  description?: string;
  shopCount?: number;
  createdAt?: string;
}
export const shopGroup: Shape<ShopGroupReply> = record<ShopGroupReply>({
  id: str,
  name: str,
  description: optional(str),
  shopCount: optional(num),
});
export const shopGroupList = list(shopGroup);
/** GET /enterprise-admin/shop-groups/{id}/members */
export const shopGroupMembers = list(str);
