// Access requests members raise for shops, modules or roles.
import { list, optional, record, str, type Shape } from "../shape.ts";

export type RequestTargetType = "shop" | "module" | "role";
export type RequestState = "pending" | "approved" | "rejected" | "cancelled";

/** GET /enterprise-admin/permission-requests */
export interface AccessRequest {
  id: string;
  requesterUserId: string;
  targetType: RequestTargetType | string;
  targetIds: string[];
  requestedPermission: "read" | "write" | "admin";
  reason?: string;
  state: RequestState | string;
  createdAt: string;
}

export const accessRequest: Shape<AccessRequest> = record<AccessRequest>({
  id: str,
  requesterUserId: str,
  targetIds: list(str),
  state: str,
  reason: optional(str),
});
export const accessRequestList = list(accessRequest);
