// Access requests members raise for shops, modules or roles.
import type { SimContext } from "../../context.ts";
import type { AccessRequest } from "../../../../contract/admin/permission-requests.ts";
import { orgSlice } from "../org-slice.ts";
import { seedRequests } from "./seed.ts";

export interface RequestsStore {
  requests: AccessRequest[];
}

export const requests = orgSlice<RequestsStore>(
  "admin-permission-requests",
  () => ({ requests: [] }),
  (s) => seedRequests(s),
);

export function requestsOf(ctx: SimContext, orgId: string): AccessRequest[] {
  return requests.of(ctx, orgId).requests;
}
