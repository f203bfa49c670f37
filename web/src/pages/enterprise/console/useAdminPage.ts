import { useEnterpriseAdminApi, usePageContext } from "./context";

/** The client and page context an administration page works with. */
export function useAdminPage() {
  return { api: useEnterpriseAdminApi(), ...usePageContext() };
}
