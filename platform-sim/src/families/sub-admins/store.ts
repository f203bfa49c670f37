// Sub-administrator grants: module patterns and data tiers delegated to a
// member on top of their roles. Effective permissions and data tiers read them.
import type { SimContext } from "../../context.ts";
import type { SubAdminGrant } from "../../../../contract/admin/permissions/index.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { seedSubAdmins } from "./seed.ts";

export interface StoredGrant extends SubAdminGrant {
  id: string;
}

export interface SubAdminsStore {
  grants: StoredGrant[];
}

export const subAdmins = enterpriseState<SubAdminsStore>("admin-sub-admins", {
  empty: () => ({ grants: [] }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedSubAdmins(s) } }),
});

export function grantsOfUser(ctx: SimContext, orgId: string, userId: string): StoredGrant[] {
  return subAdmins.of(ctx, orgId).grants.filter((g) => g.userId === userId);
}
