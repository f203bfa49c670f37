import { Spinner } from "@heroui/react";
import { Suspense, useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Outlet, useLocation, useNavigate } from "react-router";
import { RenderBoundary } from "../../kit";
import { toast } from "sonner";
import { AvatarDialog } from "../header/AvatarDialog";
import { shownName, type Profile } from "../header/identity";
import { NotificationBell } from "../header/notifications/NotificationBell";
import { NotificationCenter } from "../header/notifications/NotificationCenter";
import { NotificationToasts } from "../header/notifications/NotificationToasts";
import type { PlatformNotification } from "../header/notifications/types";
import { useNotificationFeed } from "../header/notifications/useNotificationFeed";
import { UpdateNotice } from "../header/UpdateNotice";
import { UserAvatar } from "../header/UserAvatar";
import { filterNavGroups } from "../nav/filter";
import { activeGroupId as computeActiveGroup, breadcrumbs } from "../nav/match";
import { AvatarMenu } from "./AvatarMenu";
import { Breadcrumbs } from "./Breadcrumbs";
import { ConnectionBanner } from "./ConnectionBanner";
import { DownloadNotices } from "./DownloadNotices";
import "./layout.css";
import { MAIN_ID, Rail } from "./Rail";
import { LanguageSwitch } from "./LanguageSwitch";
import { ThemeSwitch } from "./ThemeSwitch";
import type { AvatarMenuActions, ConsoleLayoutOptions } from "./types";

const AVATAR_KEY = "pelkor_avatar_url";

function rememberAvatar(url: string) {
  for (const store of [sessionStorage, localStorage]) {
    try {
      store.setItem(AVATAR_KEY, url);
    } catch {
      // unusable storage
    }
  }
}

function rememberedAvatar(): string | undefined {
  try {
    return sessionStorage.getItem(AVATAR_KEY) ?? localStorage.getItem(AVATAR_KEY) ?? undefined;
  } catch {
    return undefined;
  }
}

function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The console frame: icon rail with group menus, header with services, scrolling content. */
export function ConsoleLayout(options: ConsoleLayoutOptions) {
  const { brand, navGroups, auth, i18nNs, panelMode, identityApi } = options;
  const { t: translate } = useTranslation(i18nNs);
  const t = useCallback((key: string, fallback?: string) => translate(key, fallback ?? key), [translate]);
  const location = useLocation();
  const navigate = useNavigate();

  // Token changes rerun the navigation filter and reload the profile.
  const [tokenTick, setTokenTick] = useState(0);
  useEffect(() => auth.onAuthChanged(() => setTokenTick((n) => n + 1)), [auth]);

  const groups = useMemo(
    () => filterNavGroups(navGroups, (...s) => auth.hasAnyScope(...s)),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [navGroups, auth, tokenTick],
  );
  const computedActive = useMemo(() => computeActiveGroup(groups, location), [groups, location]);
  const [activeGroupId, setActiveGroupId] = useState(computedActive);
  useEffect(() => setActiveGroupId(computedActive), [computedActive]);
  const crumbs = useMemo(() => breadcrumbs(groups, location, (k) => t(k)), [groups, location, t]);

  const [profile, setProfile] = useState<Profile | null>(null);
  const [avatarUrl, setAvatarUrl] = useState<string | undefined>(rememberedAvatar);
  useEffect(() => {
    let live = true;
    identityApi
      .getMe()
      .then((p) => {
        if (!live) return;
        setProfile(p);
        if (p.avatarUrl) setAvatarUrl(p.avatarUrl);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [identityApi, tokenTick]);
  const user = auth.getUser();
  const name = shownName(profile, user?.username);

  const [avatarOpen, setAvatarOpen] = useState(false);
  const feed = useNotificationFeed(options.notifications.adapter);
  const [center, setCenter] = useState<{ open: boolean; initial?: PlatformNotification }>({ open: false });
  const openCenter = useCallback((n?: PlatformNotification) => setCenter({ open: true, initial: n }), []);

  const logout = useCallback(() => {
    auth
      .logout()
      .then((ok) => {
        if (ok === false) toast.error("退出失败，请重试");
      })
      .catch((e: unknown) => toast.error(`退出失败，请重试: ${errorText(e)}`));
  }, [auth]);
  const actions: AvatarMenuActions = useMemo(
    () => ({ navigate: (to) => navigate(to), openAvatarDialog: () => setAvatarOpen(true), logout }),
    [navigate, logout],
  );
  const avatarEntries = options.avatarMenu.filter(
    (e) => !e.requiredScopes?.length || auth.hasAnyScope(...e.requiredScopes),
  );

  return (
    <div className="flex h-screen w-full overflow-hidden bg-background text-foreground">
      <Rail
        groups={groups}
        activeGroupId={activeGroupId}
        setActiveGroupId={setActiveGroupId}
        t={t}
        panelMode={panelMode}
        logo={brand.logo}
        avatar={
          <AvatarMenu entries={avatarEntries} actions={actions} t={t}>
            <UserAvatar name={name} url={avatarUrl} ring />
          </AvatarMenu>
        }
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-14 shrink-0 items-center justify-between gap-4 border-b border-divider bg-content1 px-5">
          <div className="flex min-w-0 items-center gap-3">
            {brand.productTheme ? (
              <span className="flex shrink-0 items-center gap-2 text-sm font-bold text-foreground">
                <span
                  aria-hidden
                  className="h-4 w-[3px] rounded-full"
                  style={{ backgroundColor: "var(--product-identity)" }}
                />
                {brand.appName}
              </span>
            ) : null}
            <Breadcrumbs crumbs={crumbs} />
          </div>
          <div className="flex shrink-0 items-center gap-3">
            <RenderBoundary variant="inline" label="版本提示">
              <UpdateNotice {...options.updates} />
            </RenderBoundary>
            <RenderBoundary variant="inline" label="通知">
              <NotificationBell feed={feed} label={t("notifications", "通知")} openCenter={openCenter} />
            </RenderBoundary>
            <LanguageSwitch ns={i18nNs} />
            {options.showThemeSwitch !== false ? <ThemeSwitch ns={i18nNs} /> : null}
          </div>
        </header>
        <ConnectionBanner />
        <DownloadNotices />
        <main id={MAIN_ID} tabIndex={-1} className="min-h-0 flex-1 overflow-y-auto bg-background p-6 outline-none">
          <Suspense
            fallback={
              <div className="flex justify-center py-16">
                <Spinner aria-label="加载中…" />
              </div>
            }
          >
            <Outlet />
          </Suspense>
        </main>
      </div>
      <RenderBoundary variant="inline" label="通知">
        <NotificationToasts
          toasts={feed.toasts}
          more={feed.moreToasts}
          onOpen={(n) => {
            feed.dismissToast(n.id);
            void feed.markRead(n);
            openCenter({ ...n, isRead: true });
          }}
        />
        <NotificationCenter
          isOpen={center.open}
          initial={center.initial}
          onClose={() => setCenter({ open: false })}
          adapter={options.notifications.adapter}
          feed={feed}
        />
      </RenderBoundary>
      <RenderBoundary variant="inline" label="头像">
        <AvatarDialog
          isOpen={avatarOpen}
          onClose={() => setAvatarOpen(false)}
          api={identityApi}
          name={name}
          currentUrl={avatarUrl}
          onSaved={(url) => {
            setAvatarUrl(url);
            rememberAvatar(url);
          }}
        />
      </RenderBoundary>
    </div>
  );
}
