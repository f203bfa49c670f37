// Route /members: the enterprise administration console for the session's
// enterprise. The active page is kept in the address (?page=roles), so back
// and forward and a reload stay on it.
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { useSearchParams } from "react-router";
import { resolveApiBase } from "../../api/config";
import { currentAccessToken, currentOrgId } from "../../session";
import { usePermissions } from "../../shell/permissions";
import { AdminConsole } from "./console/AdminConsole";
import type { PageKey } from "./console/navigation";

export default function AdminConsolePage() {
  const { t } = useTranslation("enterpriseAdmin", { keyPrefix: "enterpriseAdmin" });
  const permissions = usePermissions();
  const [params, setParams] = useSearchParams();
  const navigate = useCallback((key: PageKey) => setParams({ page: key }), [setParams]);
  return (
    <AdminConsole
      baseUrl={resolveApiBase()}
      tokenProvider={currentAccessToken}
      enterpriseId={currentOrgId() ?? undefined}
      translate={t as (key: string, options?: Record<string, unknown>) => string}
      permissions={permissions}
      activeKey={params.get("page") ?? undefined}
      onNavigate={navigate}
    />
  );
}
