// Sub-administrator grants: module patterns and data tiers delegated to a
// member on top of their roles. Effective permissions and data tiers read them.
import type { SimContext } from "../../context.ts";
import type { SubAdminGrant } from "../../../../contract/admin/permissions/index.ts";
import { orgSlice } from "../org-slice.ts";
import { seedSubAdmins } from "./seed.ts";

export interface StoredGrant extends SubAdminGrant {
  id: string;
}

export interface SubAdminsStore {
  grants: StoredGrant[];
}

export const subAdmins = orgSlice<SubAdminsStore>(
  "admin-sub-admins",
  () => ({ grants: [] }),
  (s) => seedSubAdmins(s),
);

export function grantsOfUser(ctx: SimContext, orgId: string, userId: string): StoredGrant[] {
  return subAdmins.of(ctx, orgId).grants.filter((g) => g.userId === userId);
}
