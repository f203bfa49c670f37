import type { ReactNode } from "react";
import type { IconComponent, NavGroup } from "../nav/types";
import type { NotificationAdapter } from "../header/notifications/types";
import type { IdentityApi } from "../header/identity";

export interface Brand {
  productTheme?: string;
  appName: string;
  logo: ReactNode;
}

export interface LayoutUser {
  name: string;
  username: string;
}

/** What the layout needs from the session client. */
export interface LayoutAuth {
  onAuthChanged(listener: () => void): () => void;
  getUser(): LayoutUser | undefined;
  getSelectedOrgId(): string | undefined;
  logout(): Promise<boolean>;
  hasAnyScope(...scopes: string[]): boolean;
}

export interface AvatarMenuActions {
  navigate(to: string): void;
  openAvatarDialog(): void;
  logout(): void;
}

export interface AvatarMenuEntry {
  key: string;
  labelKey: string;
  fallback?: string;
  icon: IconComponent;
  danger?: boolean;
  requiredScopes?: string[];
  onPress(actions: AvatarMenuActions): void;
}

export interface UpdatesOptions {
  productId: string;
  apiBase: string;
  getAccessToken(): string | null | undefined;
}

export interface ConsoleLayoutOptions {
  brand: Brand;
  navGroups: NavGroup[];
  panelMode: "popover" | "sidebar";
  avatarMenu: AvatarMenuEntry[];
  notifications: { adapter: NotificationAdapter };
  identityApi: IdentityApi;
  updates: UpdatesOptions;
  auth: LayoutAuth;
  i18nNs: string;
  showThemeSwitch?: boolean;
}
