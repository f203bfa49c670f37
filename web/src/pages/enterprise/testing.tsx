// Test set-up of the administration pages: the real enterpriseAdmin texts
// and the console rendered for the signed-in simulator user.
import i18next from "i18next";
import en from "../../../public/locales/en-US/enterpriseAdmin.json";
import zh from "../../../public/locales/zh-CN/enterpriseAdmin.json";
import { API_BASE, renderPage } from "../../test/renderPage";
import { currentAccessToken, currentOrgId, scopeList } from "../../session";
import { permissionSnapshot } from "../../shell/permissions";
import { AdminConsole } from "./console/AdminConsole";
import type { Translate } from "./console/context";

export async function adminTexts(lng: "zh-CN" | "en-US" = "zh-CN") {
  const i18n = i18next.createInstance();
  await i18n.init({
    lng,
    fallbackLng: "zh-CN",
    resources: { "zh-CN": { enterpriseAdmin: zh }, "en-US": { enterpriseAdmin: en } },
    interpolation: { escapeValue: false },
  });
  return i18n.getFixedT(lng, "enterpriseAdmin", "enterpriseAdmin") as unknown as Translate;
}

/** The console as the signed-in user sees it, optionally at a page. */
/** `enterpriseId` null: a session without an organisation. */
export async function renderConsole(activeKey?: string, enterpriseId: string | null = currentOrgId()) {
  const t = await adminTexts();
  const permissions = permissionSnapshot(currentAccessToken(), scopeList());
  return renderPage(
    <AdminConsole
      baseUrl={API_BASE}
      tokenProvider={currentAccessToken}
      enterpriseId={enterpriseId ?? undefined}
      translate={t}
      permissions={permissions}
      {...(activeKey ? { activeKey, onNavigate: () => undefined } : {})}
    />,
  );
}
