// Queries and actions of the roles page.
import { useQuery } from "@tanstack/react-query";
import {
  bindShop,
  createCustomRole,
  deleteCustomRole,
  effectivePermissionKeys,
  memberKeys,
  memberQueries,
  replaceRoleScopes,
  resetAllSystemRoles,
  resetSystemRole,
  roleKeys,
  roleQueries,
  unbindShop,
  updateRoleSettings,
  type AdminRole,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useRoleList(eid: string) {
  const { api } = useAdminPage();
  return useQuery(roleQueries.list(api, eid));
}

/** The members, for the number of holders a deletion takes the role from. */
export function useRoleHolders(eid: string) {
  const { api } = useAdminPage();
  return useQuery(memberQueries.data(api, eid));
}

export function useShopOptions(eid: string) {
  const { api } = useAdminPage();
  return useQuery(roleQueries.shopOptions(api, eid));
}

export function useRoleGrants(eid: string, roleKey: string) {
  const { api } = useAdminPage();
  return useQuery(roleQueries.resourceGrants(api, eid, roleKey));
}

// A role change also changes what the members page lists for its holders and what they may do.
const roleChange = (eid: string) => [roleKeys.list(eid), memberKeys.data(eid), effectivePermissionKeys.all];

export function useRoleActions(eid: string) {
  const { api, t } = useAdminPage();
  const create = useAction({
    run: (role: { name: string; description: string; scopeNames: string[] }) =>
      createCustomRole(api, eid, role).then(done),
    invalidates: roleChange(eid),
    success: (_r, v) => `${t("roles.created")} (${v.name})`,
  });
  const remove = useAction({
    run: (role: AdminRole) => deleteCustomRole(api, eid, role.id).then(done),
    invalidates: roleChange(eid),
    success: t("roles.deleted"),
  });
  const reset = useAction({
    run: (role: AdminRole) => resetSystemRole(api, eid, role.id).then(done),
    invalidates: roleChange(eid),
    success: t("roles.resetDone"),
  });
  const resetAll = useAction({
    run: () => resetAllSystemRoles(api, eid).then(done),
    invalidates: roleChange(eid),
    success: t("roles.resetAllDone"),
  });
  return { create, remove, reset, resetAll };
}

/** The editor's saves; their outcome shows inside the editor. */
export function useRoleEditorActions(eid: string, role: AdminRole) {
  const { api, t } = useAdminPage();
  const saveScopes = useAction({
    run: (scopes: string[]) => replaceRoleScopes(api, role.id, scopes).then(done),
    invalidates: roleChange(eid),
    success: t("roles.editor.scopesSaved"),
  });
  const saveSettings = useAction({
    run: ({ tier, fields }: { tier: number; fields: string[] }) =>
      updateRoleSettings(api, role.id, tier, fields).then(done),
    invalidates: roleChange(eid),
    success: t("roles.editor.settingsSaved"),
  });
  const grantChange = [roleKeys.list(eid), roleKeys.resourceGrants(eid, role.name), effectivePermissionKeys.all];
  const bind = useAction({
    run: (shopId: string) => bindShop(api, role.name, shopId).then(done),
    invalidates: grantChange,
  });
  const unbind = useAction({
    run: (grantId: string) => unbindShop(api, grantId).then(done),
    invalidates: grantChange,
  });
  return { saveScopes, saveSettings, bind, unbind };
}
