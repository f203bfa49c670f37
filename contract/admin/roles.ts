// The enterprise's roles as the roles page administers them, and the shop
// resources granted to a role.
import { bool, list, num, optional, record, str, type Shape } from "../shape.ts";

/** GET /enterprise-admin/roles */
export interface AdminRoleReply {
  id?: string;
  name: string;
  label?: string;
  description?: string;
  isSystem?: boolean;
  category?: string;
  iconName?: string;
  dataScope?: number;
  sensitiveFieldsExcluded?: string[];
  scopes?: string[];
  resourceGrantCount?: number;
}

/** PATCH /enterprise-admin/roles/{roleId} */
export interface RoleSettingsRequest {
  dataScope: number;
  sensitiveFieldsExcluded: string[];
}

/** PUT /enterprise-admin/roles/{roleId}/scopes */
export interface RoleScopesRequest {
  scopes: string[];
}

/** POST /enterprises/{eid}/roles */
export interface CreateRoleRequest {
  name: string;
  description?: string;
  scopeNames: string[];
}

/** GET /role-resource-grants?roleId={roleKey} */
export interface RoleResourceGrant {
  id: string;
  roleId: string;
  resourceType: "shop";
  resourceId: string;
  resourceName?: string;
  createdAt?: string;
}

/** POST /role-resource-grants */
export interface RoleResourceGrantRequest {
  roleId: string;
  resourceType: "shop";
  resourceId: string;
}

export const adminRoleReply: Shape<AdminRoleReply> = record<AdminRoleReply>({
  id: optional(str),
  name: str,
  label: optional(str),
  description: optional(str),
  isSystem: optional(bool),
  dataScope: optional(num),
  sensitiveFieldsExcluded: optional(list(str)),
  scopes: optional(list(str)),
  resourceGrantCount: optional(num),
});
export const adminRoleList = list(adminRoleReply);

export const roleResourceGrant: Shape<RoleResourceGrant> = record<RoleResourceGrant>({
  id: str,
  resourceId: str,
  resourceName: optional(str),
});
export const roleResourceGrantList = list(roleResourceGrant);
