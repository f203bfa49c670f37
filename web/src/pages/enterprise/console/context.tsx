// What every administration page reaches through context: the console's
// request client, and the page context (translate, navigate, who is looking).
import { createContext, useContext, type ReactNode } from "react";
import type { EnterpriseAdminApi } from "../../../api/admin";
import type { PermissionSnapshot } from "../../../shell/permissions";
import type { PageKey } from "./navigation";

/** The `enterpriseAdmin` namespace's translate function (keys relative to it). */
export type Translate = (key: string, options?: Record<string, unknown>) => string;

const ApiContext = createContext<EnterpriseAdminApi | null>(null);

export function EnterpriseAdminApiProvider({ api, children }: { api: EnterpriseAdminApi; children: ReactNode }) {
  return <ApiContext.Provider value={api}>{children}</ApiContext.Provider>;
}

export function useEnterpriseAdminApi(): EnterpriseAdminApi {
  const api = useContext(ApiContext);
  if (!api) throw new Error("useEnterpriseAdminApi must be used inside <EnterpriseAdminApiProvider>");
  return api;
}

export interface PageContextValue {
  t: Translate;
  navigate: (key: PageKey) => void;
  permissions: PermissionSnapshot;
  /** The enterprise the console administers; none when the session carries no organisation. */
  enterpriseId: string | undefined;
}

const PageContext = createContext<PageContextValue | null>(null);

export function PageContextProvider({ value, children }: { value: PageContextValue; children: ReactNode }) {
  return <PageContext.Provider value={value}>{children}</PageContext.Provider>;
}

export function usePageContext(): PageContextValue {
  const value = useContext(PageContext);
  if (!value) throw new Error("usePageContext must be used inside <AdminConsole>");
  return value;
}
