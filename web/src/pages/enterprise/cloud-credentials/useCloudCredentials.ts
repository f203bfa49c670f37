// Queries and actions of the cloud credentials page.
import { useQuery } from "@tanstack/react-query";
import type { CreateCloudCredentialRequest, UpdateCloudCredentialRequest } from "@contract/admin/cloud.ts";
import {
  cloudAccountKeys,
  cloudCredentialKeys,
  createCloudCredential,
  deleteCloudCredential,
  settingsQueries,
  updateCloudCredential,
  verifyCloudCredential,
} from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useCloudCredentialList(eid: string) {
  const { api } = useAdminPage();
  return useQuery(settingsQueries.cloudCredentials(api, eid));
}

export type CredentialSave =
  { id: string; update: UpdateCloudCredentialRequest } | { id?: undefined; create: CreateCloudCredentialRequest };

export function useCloudCredentialActions(eid: string) {
  const { api, t } = useAdminPage();
  const list = cloudCredentialKeys.list(eid);
  const save = useAction({
    run: (v: CredentialSave) =>
      ("update" in v ? updateCloudCredential(api, v.id, v.update) : createCloudCredential(api, v.create)).then(done),
    // Accounts show the credential's name.
    invalidates: [list, cloudAccountKeys.all],
    success: t("cloudCredentials.saved"),
  });
  const remove = useAction({
    run: (id: string) => deleteCloudCredential(api, id).then(done),
    invalidates: [list, cloudAccountKeys.all],
    success: t("cloudCredentials.deleted"),
  });
  // Verification changes the status and the time of the last verification.
  const verify = useAction({ run: (id: string) => verifyCloudCredential(api, id), invalidates: [list] });
  return { save, remove, verify };
}
