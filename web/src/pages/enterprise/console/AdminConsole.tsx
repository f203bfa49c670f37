// The enterprise administration console: a rail of the pages the viewer may
// see and the active page beside it. It administers exactly the session's
// enterprise; pages reach the platform through the console's own client.
import { Spinner } from "@heroui/react";
import { Suspense, useMemo, useState } from "react";
import { createEnterpriseAdminApi } from "../../../api/admin";
import type { PermissionSnapshot } from "../../../shell/permissions";
import { AdminRail } from "./AdminRail";
import { EnterpriseAdminApiProvider, PageContextProvider, type Translate } from "./context";
import { navItem, resolveActiveKey, visibleNavigation, type PageKey } from "./navigation";
import { PageBoundary } from "./PageBoundary";
import { PAGE_REGISTRY } from "./registry";

export interface AdminConsoleProps {
  baseUrl: string;
  tokenProvider: () => string | null | undefined;
  enterpriseId?: string;
  translate: Translate;
  permissions: PermissionSnapshot;
  /** With these the active page lives outside (the route keeps it in the address). */
  activeKey?: string;
  onNavigate?: (key: PageKey) => void;
}

export function AdminConsole(props: AdminConsoleProps) {
  const { baseUrl, tokenProvider, enterpriseId, translate: t, permissions, onNavigate } = props;
  const api = useMemo(
    () => createEnterpriseAdminApi({ baseUrl, tokenProvider, enterpriseId }),
    [baseUrl, tokenProvider, enterpriseId],
  );
  const groups = useMemo(() => visibleNavigation(permissions), [permissions]);
  const [ownKey, setOwnKey] = useState<string>(() => resolveActiveKey(undefined, groups));
  // A page the viewer may not see (a stale link, a card) falls back to the first visible one.
  const active = resolveActiveKey(props.activeKey ?? ownKey, groups);
  const navigate = onNavigate ?? setOwnKey;
  const pageContext = useMemo(
    () => ({ t, navigate, permissions, enterpriseId }),
    [t, navigate, permissions, enterpriseId],
  );
  const Page = PAGE_REGISTRY[active];
  const label = t(navItem(active)?.labelKey ?? "nav.overview");

  return (
    <EnterpriseAdminApiProvider api={api}>
      <PageContextProvider value={pageContext}>
        <div className="flex h-[calc(100vh-3.5rem-3rem)] min-h-[480px] gap-5">
          <AdminRail groups={groups} active={active} onSelect={navigate} t={t} />
          <main className="min-w-0 flex-1 overflow-y-auto pb-6" aria-label={label}>
            <PageBoundary key={active} title={t("renderFailed")}>
              <Suspense
                fallback={
                  <div className="flex items-center gap-2 p-6 text-sm text-default-600">
                    <Spinner size="sm" aria-label={t("loading")} />
                    {t("loading")}
                  </div>
                }
              >
                {Page ? (
                  <Page />
                ) : (
                  <div className="rounded-xl border border-dashed border-default-300 p-10 text-center">
                    <p className="text-base font-semibold text-foreground">{label}</p>
                    <p className="mt-1 text-sm text-default-600">{t("pagePending")}</p>
                  </div>
                )}
              </Suspense>
            </PageBoundary>
          </main>
        </div>
      </PageContextProvider>
    </EnterpriseAdminApiProvider>
  );
}
