// Access requests members raise for shops, modules or roles.
import type { SimContext } from "../../context.ts";
import type { AccessRequest } from "../../../../contract/admin/permission-requests.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { seedRequests } from "./seed.ts";

export interface RequestsStore {
  requests: AccessRequest[];
}

export const requests = enterpriseState<RequestsStore>("admin-permission-requests", {
  empty: () => ({ requests: [] }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedRequests(s) } }),
});

export function requestsOf(ctx: SimContext, orgId: string): AccessRequest[] {
  return requests.of(ctx, orgId).requests;
}
