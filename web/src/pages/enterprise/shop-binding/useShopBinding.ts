// Queries and actions of the shop access page.
import { useQuery } from "@tanstack/react-query";
import {
  bulkGrant,
  bulkRevoke,
  createShopGroup,
  deleteShopGroup,
  effectivePermissionKeys,
  revokeGrant,
  shopBindingKeys,
  shopBindingQueries,
  updateShopGroup,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useShopBindingData(eid: string) {
  const { api } = useAdminPage();
  return useQuery(shopBindingQueries.data(api, eid));
}

export function useShopGroups(eid: string) {
  const { api } = useAdminPage();
  return useQuery(shopBindingQueries.groups(api, eid));
}

export function useShopGroupMembers(eid: string, groupId: string | undefined) {
  const { api } = useAdminPage();
  return useQuery({ ...shopBindingQueries.groupMembers(api, eid, groupId ?? ""), enabled: !!groupId });
}

export function useShopBindingActions(eid: string) {
  const { api } = useAdminPage();
  const grants = [shopBindingKeys.data(eid), effectivePermissionKeys.all];
  const grant = useAction({
    run: (body: Parameters<typeof bulkGrant>[1]) => bulkGrant(api, body),
    invalidates: grants,
  });
  const revokeMany = useAction({ run: (ids: string[]) => bulkRevoke(api, ids).then(done), invalidates: grants });
  const revokeOne = useAction({ run: (id: string) => revokeGrant(api, id).then(done), invalidates: grants });
  const saveGroup = useAction({
    run: ({ id, ...g }: { id?: string; name: string; description: string; shopIds: string[] }) =>
      (id ? updateShopGroup(api, id, g) : createShopGroup(api, g)).then(done),
    invalidates: (_r, v) => [shopBindingKeys.groups(eid), ...(v.id ? [shopBindingKeys.groupMembers(eid, v.id)] : [])],
  });
  const removeGroup = useAction({
    run: (id: string) => deleteShopGroup(api, id).then(done),
    invalidates: [shopBindingKeys.groups(eid)],
  });
  return { grant, revokeMany, revokeOne, saveGroup, removeGroup };
}
