// The console's sign-in page at /login: the reusable form configured for Quorin.
import i18next from "i18next";
import { useMemo } from "react";
import { useParams } from "react-router";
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

function authTranslate(): Translate {
  // The "auth" namespace has no file: every text falls back to the built-in one.
  if (!i18next.isInitialized) return (_key, defaultValue) => defaultValue;
  const t = i18next.getFixedT(null, "auth");
  return (key, defaultValue) => String(t(key, { defaultValue }));
}

export default function LoginPage() {
  const { slug } = useParams();
  const t = useMemo(authTranslate, []);
  return (
    <LoginForm
      appName="Pelkor Quorin"
      appSubtitle="赋码中台 · 启衡"
      brandGradient={["#9B6970", "#85535B"]}
      logo={<img src="/logo.svg" width={48} height={48} alt="Pelkor Quorin" />}
      onSubmit={consoleSignIn}
      waitForNativeWrite={pendingNativeWrite}
      onLoginSuccess={() => pageNavigate("/")}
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
