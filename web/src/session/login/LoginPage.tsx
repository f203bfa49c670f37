// The console's sign-in page at /login: the reusable form configured for Quorin.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useParams } from "react-router";
import { resolveApiBase } from "../../api/config";
import { commitSignIn, pageNavigate, pendingNativeWrite, signIn } from "../client";
import { KEYS, storageSet } from "../storage";
import { LoginForm, type SsoProvider } from "./LoginForm";
import type { Translate } from "./texts";

const SSO_PROVIDERS: SsoProvider[] = ["feishu", "dingtalk", "wecom"];

/** The console sign-in function: sign in, commit (native write not awaited here), remember the company. */
export async function consoleSignIn(company: string, username: string, password: string): Promise<void> {
  const set = await signIn({ companyName: company, username, password }, { apiBase: resolveApiBase() });
  void commitSignIn(set, `${company} · ${username}`).catch(() => undefined);
  storageSet("local", KEYS.companyName, company);
}

/**
 * Where a sign-in goes afterwards: the console page the guard sent the user
 * here from, only ever a path of this console, else "/".
 */
export function returnPath(state: unknown): string {
  const from = state && typeof state === "object" ? (state as { from?: unknown }).from : undefined;
  if (typeof from !== "string" || !from.startsWith("/") || from.startsWith("//") || from.startsWith("/\\")) return "/";
  if (from === "/login" || from.startsWith("/login?") || from.startsWith("/login/")) return "/";
  return from;
}

function noticeOf(state: unknown): string | null {
  const notice = state && typeof state === "object" ? (state as { notice?: unknown }).notice : undefined;
  return typeof notice === "string" && notice ? notice : null;
}

export default function LoginPage() {
  const { slug } = useParams();
  const { state } = useLocation();
  const back = returnPath(state);
  // The console's instance: the "auth" namespace ships no file, so every text
  // falls back to the built-in one unless a translation is loaded. Never
  // suspends for it: the form is the first screen, and a loading frame there
  // would be held on screen for a moment after the texts are in.
  const { t: authT } = useTranslation("auth", { useSuspense: false });
  const t = useMemo<Translate>(() => (key, defaultValue) => String(authT(key, { defaultValue })), [authT]);
  return (
    <LoginForm
      appName="Pelkor Quorin"
      appSubtitle="赋码中台 · 启衡"
      brandGradient={["#9B6970", "#85535B"]}
      logo={<img src="/logo.svg" width={48} height={48} alt="Pelkor Quorin" />}
      onSubmit={consoleSignIn}
      waitForNativeWrite={pendingNativeWrite}
      onLoginSuccess={() => pageNavigate(back)}
      notice={noticeOf(state)}
      navigate={pageNavigate}
      defaultCompany={slug}
      t={t}
      ssoApiBase={resolveApiBase()}
      ssoProviders={SSO_PROVIDERS}
      autocompletePopoverBg="#0a1f12"
      registerHref="/register"
      bgClassName="login-bg"
      bgOverlay={<div className="login-orb" aria-hidden="true" />}
      submitButtonClassName="btn-gradient"
      logoBoxClassName="logo-glow"
    />
  );
}
