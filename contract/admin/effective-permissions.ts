// A member's effective permissions as the platform resolves them from its own
// records (roles, direct scopes, sub-administrator grants, shop shares).
import { dict, list, num, optional, record, str, type Shape } from "../shape.ts";

export type PermissionSourceType = "role" | "sub-admin" | "share" | "role-resource";

export interface EffectiveModule {
  app: string;
  scopes: string[];
}

export interface EffectiveShop {
  shopId: string;
  shopName?: string;
  permission: string;
  /** "share" for a direct grant; anything else came through a role. */
  via: string;
}

export interface PermissionSource {
  type: PermissionSourceType | string;
  label?: string;
  detail?: string;
}

/** GET /enterprise-admin/effective-permissions?userId= */
export interface EffectivePermissions {
  scopes: string[];
  modules: EffectiveModule[];
  shops: EffectiveShop[];
  fieldsExcluded: string[];
  sources: PermissionSource[];
  dataScopePerModule: Record<string, number>;
}

export const effectivePermissions: Shape<EffectivePermissions> = record<EffectivePermissions>({
  scopes: list(str),
  modules: list(record<EffectiveModule>({ app: str, scopes: list(str) })),
  shops: list(record<EffectiveShop>({ shopId: str, shopName: optional(str), permission: str, via: str })),
  fieldsExcluded: list(str),
  sources: list(record<PermissionSource>({ type: str, label: optional(str), detail: optional(str) })),
  dataScopePerModule: dict(num),
});
