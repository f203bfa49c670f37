// Sub-administrator grants and their quick-fill templates.
import { list, num, optional, record, str, type Shape } from "../shape.ts";
import type { ModuleDataScope } from "./permissions/index.ts";

/** GET /sub-admins: one grant (revoked ones carry `revokedAt`). */
export interface SubAdminGrantReply {
  id: string;
  userId: string;
  userDisplayName?: string;
  userEmail?: string;
  moduleScopes?: string[];
  dataScope?: number;
  managedDeptIds?: string[];
  managedShopIds?: string[];
  moduleDataScopes?: Record<string, ModuleDataScope>;
  notes?: string;
  grantedAt?: string;
  revokedAt?: string | null;
}

/** GET /sub-admins/templates */
export interface SubAdminTemplate {
  id: string;
  label: string;
  description?: string;
  moduleScopes: string[];
  dataScope: number;
}

/** POST /sub-admins (PATCH /sub-admins/{id} without `userId`) */
export interface SubAdminGrantBody {
  userId?: string;
  moduleScopes: string[];
  dataScope: number;
  managedDeptIds: string[];
  managedShopIds: string[];
  moduleDataScopes?: Record<string, ModuleDataScope>;
  notes?: string;
}

export const subAdminGrant: Shape<SubAdminGrantReply> = record<SubAdminGrantReply>({
  id: str,
  userId: str,
  moduleScopes: optional(list(str)),
  dataScope: optional(num),
});
export const subAdminGrantList = list(subAdminGrant);
export const subAdminTemplate: Shape<SubAdminTemplate> = record<SubAdminTemplate>({
  id: str,
  label: str,
  moduleScopes: list(str),
  dataScope: num,
});
export const subAdminTemplateList = list(subAdminTemplate);
