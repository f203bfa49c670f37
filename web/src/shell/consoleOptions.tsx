import { Image as ImageIcon, LayoutDashboard, LogOut, User } from "lucide-react";
import { createClient, platformRoot, resolveApiBase } from "../api";
import { currentAccessToken, currentOrgId, onTokensChanged, scopeList, signOut } from "../session";
import { KEYS, storageGet } from "../session/storage";
import { APP_NAME, LOGO_URL, PRODUCT_ID } from "./config";
import { createIdentityApi } from "./header/identity";
import { createNotificationAdapter } from "./header/notifications/adapter";
import type { AvatarMenuEntry, ConsoleLayoutOptions, LayoutAuth } from "./layout/types";
import { NAV_GROUPS } from "./nav/navTree";
import { hasAnyScopeWith } from "./permissions";

export const AVATAR_MENU: AvatarMenuEntry[] = [
  {
    key: "avatar",
    labelKey: "avatar.change",
    fallback: "更换头像",
    icon: ImageIcon,
    onPress: (a) => a.openAvatarDialog(),
  },
  {
    key: "personal",
    labelKey: "avatar.personalSettings",
    fallback: "个人设置",
    icon: User,
    onPress: (a) => a.navigate("/personal-settings"),
  },
  {
    key: "dashboard",
    labelKey: "avatar.dashboard",
    fallback: "仪表盘",
    icon: LayoutDashboard,
    onPress: (a) => a.navigate("/dashboard"),
  },
  { key: "logout", labelKey: "logout", fallback: "退出登录", icon: LogOut, danger: true, onPress: (a) => a.logout() },
];

function storedName(): string {
  return storageGet("session", KEYS.displayName) ?? storageGet("local", KEYS.displayName) ?? "";
}

export const layoutAuth: LayoutAuth = {
  onAuthChanged: (listener) => onTokensChanged(() => listener()),
  getUser() {
    if (!currentAccessToken()) return undefined;
    const name = storedName() || "Pelkor User";
    const i = name.indexOf(" · ");
    return { name, username: i >= 0 ? name.slice(i + 3) : name };
  },
  getSelectedOrgId: () => currentOrgId() ?? undefined,
  async logout() {
    await signOut({ redirectTo: "/" });
    return true;
  },
  hasAnyScope: (...required) => hasAnyScopeWith(currentAccessToken(), scopeList(), required),
};

/** Everything the console layout is configured with. */
export function consoleOptions(): ConsoleLayoutOptions {
  const apiBase = resolveApiBase();
  const root = platformRoot(apiBase);
  const identityCall = createClient({ baseUrl: root, tokenProvider: currentAccessToken, orgIdProvider: currentOrgId });
  const notificationCall = createClient({ baseUrl: root, tokenProvider: currentAccessToken });
  return {
    brand: {
      productTheme: PRODUCT_ID,
      appName: APP_NAME,
      logo: <img src={LOGO_URL} alt={APP_NAME} width={32} height={32} />,
    },
    navGroups: NAV_GROUPS,
    panelMode: "popover",
    avatarMenu: AVATAR_MENU,
    notifications: {
      adapter: createNotificationAdapter({
        call: notificationCall,
        root,
        tokenProvider: currentAccessToken,
        onTokenChange: (listener) => onTokensChanged(() => listener()),
      }),
    },
    identityApi: createIdentityApi(identityCall),
    updates: { productId: PRODUCT_ID, apiBase, getAccessToken: currentAccessToken },
    auth: layoutAuth,
    i18nNs: "nav",
    showThemeSwitch: true,
  };
}
