// Queries and actions of the single sign-on page.
import { useQuery } from "@tanstack/react-query";
import type { SsoSaveRequest } from "@contract/admin/sso.ts";
import { createSso, deleteSso, settingsQueries, ssoKeys, testSso, ssoMetadata, updateSso } from "../../../api/admin";
import { useAction } from "../../../kit";
import { useAdminPage } from "../console/useAdminPage";

const done = () => true as const;

export function useSsoList(eid: string) {
  const { api } = useAdminPage();
  return useQuery(settingsQueries.sso(api, eid));
}

export function useSsoActions(eid: string) {
  const { api, t } = useAdminPage();
  const invalidates = [ssoKeys.list(eid)];
  const save = useAction({
    run: (v: { id?: string; body: SsoSaveRequest }) =>
      (v.id ? updateSso(api, v.id, v.body) : createSso(api, v.body)).then(done),
    invalidates,
    success: t("sso.saved"),
  });
  const remove = useAction({
    run: (id: string) => deleteSso(api, id).then(done),
    invalidates,
    success: t("sso.deleted"),
  });
  const test = useAction({ run: (v: { id: string; probe: boolean }) => testSso(api, v.id, v.probe) });
  const metadata = useAction({ run: (id: string) => ssoMetadata(api, id) });
  return { save, remove, test, metadata };
}
