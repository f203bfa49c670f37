// Queries and actions of the access-requests page.
import { useQuery } from "@tanstack/react-query";
import {
  cancelRequest,
  decideRequest,
  effectivePermissionKeys,
  memberKeys,
  requestKeys,
  requestQueries,
  shopBindingKeys,
  submitRequest,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useMyRequests(eid: string) {
  const { api } = useAdminPage();
  return useQuery(requestQueries.mine(api, eid));
}

export function useRequestQueue(eid: string, enabled: boolean) {
  const { api } = useAdminPage();
  return useQuery({ ...requestQueries.queue(api, eid), enabled });
}

export function useRequestTargets(eid: string) {
  const { api } = useAdminPage();
  return useQuery(requestQueries.targets(api, eid));
}

export function useRequestActions(eid: string) {
  const { api } = useAdminPage();
  const submit = useAction({
    run: (r: { targetType: string; targetIds: string[]; requestedPermission: string; reason: string }) =>
      submitRequest(api, r).then(done),
    invalidates: [requestKeys.all],
  });
  // An approval changes the requester's shops, scopes or roles.
  const decide = useAction({
    run: ({ id, decision, note }: { id: string; decision: "approve" | "reject"; note: string }) =>
      decideRequest(api, id, decision, note).then(done),
    invalidates: [requestKeys.all, shopBindingKeys.data(eid), memberKeys.data(eid), effectivePermissionKeys.all],
  });
  const cancel = useAction({ run: (id: string) => cancelRequest(api, id).then(done), invalidates: [requestKeys.all] });
  return { submit, decide, cancel };
}
