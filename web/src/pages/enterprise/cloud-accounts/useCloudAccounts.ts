// Queries and actions of the cloud accounts page.
import { useQuery } from "@tanstack/react-query";
import type { CreateCloudAccountRequest, UpdateCloudAccountRequest } from "@contract/admin/cloud.ts";
import {
  adminFamily,
  checkAllCloudAccounts,
  checkCloudAccount,
  cloudAccountKeys,
  createCloudAccount,
  deleteCloudAccount,
  settingsQueries,
  updateCloudAccount,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useCloudAccountList(eid: string) {
  const { api } = useAdminPage();
  return useQuery(settingsQueries.cloudAccounts(api, eid));
}

/** The credentials the account drawer offers (only read while creating). */
export function useCredentialChoices(eid: string, enabled: boolean) {
  const { api } = useAdminPage();
  return useQuery({ ...settingsQueries.cloudCredentials(api, eid), enabled });
}

export function useDiagnosis(eid: string, id: string) {
  const { api } = useAdminPage();
  return useQuery(settingsQueries.diagnose(api, eid, id));
}

export type AccountSave =
  { id: string; update: UpdateCloudAccountRequest } | { id?: undefined; create: CreateCloudAccountRequest };

export function useCloudAccountActions(eid: string) {
  const { api, t } = useAdminPage();
  // Diagnoses read the account too: a change makes them stale as well.
  const invalidates = [cloudAccountKeys.list(eid), [...adminFamily("cloud-account-diagnose"), eid]];
  const save = useAction({
    run: (v: AccountSave) =>
      ("update" in v ? updateCloudAccount(api, v.id, v.update) : createCloudAccount(api, v.create)).then(done),
    invalidates,
    success: t("cloudAccounts.saved"),
  });
  const remove = useAction({
    run: (id: string) => deleteCloudAccount(api, id).then(done),
    invalidates,
    success: t("cloudAccounts.deleted"),
  });
  const check = useAction({
    run: (id: string) => checkCloudAccount(api, id).then(done),
    invalidates,
    invalidateOnFailure: true,
  });
  const checkAll = useAction({ run: () => checkAllCloudAccounts(api), invalidates });
  return { save, remove, check, checkAll };
}
