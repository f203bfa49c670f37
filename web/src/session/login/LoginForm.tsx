// Reusable sign-in form: company / user name / password, per-device history,
// session-scoped saved passwords, single sign-on buttons and the enforcement
// check. The console configures it in LoginPage.tsx.
import { useCallback, useEffect, useMemo, useRef, useState, type FocusEvent, type ReactNode } from "react";
import { loginFormState, patchLoginForm, useLoginFormState } from "./formState";
import { Autocomplete, AutocompleteItem, Button, Divider, Input, Link } from "@heroui/react";
import { Eye, EyeOff, ShieldCheck } from "lucide-react";
import {
  builtInPasswordStore,
  clearHistory,
  deleteCompany,
  HISTORY_KEY,
  loadHistory,
  recordLogin,
  type HistoryRecord,
  type PasswordStore,
} from "./history";
import { LOGIN_TEXTS, builtInTranslate, type LoginTextKey, type Translate } from "./texts";
import { SavePasswordDialog } from "./SavePasswordDialog";
import { SsoProviderIcon } from "./SsoProviderIcon";
import { LOGIN_STYLE_ID, loginStyleSheet } from "./loginStyle";

export type SsoProvider = "feishu" | "dingtalk" | "wecom";

export const SSO_ENFORCE_DELAY_MS = 600;

export interface LoginFormProps {
  appName: string;
  appSubtitle?: string;
  /** Two colours of the brand gradient (identity, action). */
  brandGradient?: [string, string];
  logo?: ReactNode;
  onSubmit(company: string, username: string, password: string): Promise<void>;
  /** Waited for after onSubmit: a failed native write fails the sign-in. */
  waitForNativeWrite?: () => Promise<unknown>;
  onLoginSuccess(): void;
  /** Shown above the fields (why the user is asked to sign in again). */
  notice?: string | null;
  defaultCompany?: string;
  t?: Translate;
  ssoApiBase?: string;
  ssoProviders?: SsoProvider[];
  ssoApp?: string;
  autocompletePopoverBg?: string;
  registerHref?: string;
  bgClassName?: string;
  bgOverlay?: ReactNode;
  submitButtonClassName?: string;
  logoBoxClassName?: string;
  showFeatureChips?: boolean;
  /** Replaces the built-in save-password dialog; receives the save action. */
  onSavePasswordPrompt?: (save: () => Promise<void>) => void | Promise<void>;
  passwordStore?: PasswordStore;
  footer?: ReactNode;
  /** Full page load (tests replace it). */
  navigate?: (url: string) => void;
}

interface Enforcement {
  enforced: boolean;
  provider: string | null;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "";
}

export function LoginForm(props: LoginFormProps) {
  const {
    appName,
    appSubtitle,
    brandGradient = ["#9B6970", "#85535B"],
    logo,
    onSubmit,
    waitForNativeWrite,
    onLoginSuccess,
    notice,
    defaultCompany,
    ssoApiBase,
    ssoProviders = [],
    ssoApp,
    autocompletePopoverBg = "#1a1825",
    registerHref,
    bgClassName,
    bgOverlay,
    submitButtonClassName,
    logoBoxClassName,
    showFeatureChips = false,
    onSavePasswordPrompt,
    footer,
  } = props;
  const translate = props.t ?? builtInTranslate;
  const tr = useCallback((key: LoginTextKey) => translate(key, LOGIN_TEXTS[key]), [translate]);
  const store = props.passwordStore ?? builtInPasswordStore;
  const navigate = props.navigate ?? ((url: string) => window.location.assign(url));

  const { history, company, username, password, showPassword, fromStore, busy, error, ssoStarting, savePrompt } =
    useLoginFormState();
  const setHistory = (history: HistoryRecord[]) => patchLoginForm({ history });
  const setPassword = (password: string) => patchLoginForm({ password });
  const setFromStore = (fromStore: boolean) => patchLoginForm({ fromStore });
  const setBusy = (busy: boolean) => patchLoginForm({ busy });
  const setError = (error: string | null) => patchLoginForm({ error });
  const [enforcement, setEnforcement] = useState<Enforcement>({ enforced: false, provider: null });

  const usernameRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  // Answers of older fills are ignored once the fields moved on.
  const nextFill = () => {
    const seq = loginFormState().fillSeq + 1;
    patchLoginForm({ fillSeq: seq });
    return seq;
  };

  const fillSavedPassword = useCallback(
    async (c: string, u: string) => {
      const seq = nextFill();
      let saved: string | null;
      try {
        saved = await store.load(c, u);
      } catch {
        saved = null;
      }
      if (seq !== loginFormState().fillSeq || !saved) return;
      patchLoginForm({ password: saved, fromStore: true });
    },
    [store],
  );

  const selectCompany = useCallback(
    (value: string, records: HistoryRecord[] = history) => {
      nextFill();
      const known = records.find((r) => r.company === value)?.username ?? "";
      patchLoginForm({ company: value, username: known, password: "", fromStore: false });
      if (known) void fillSavedPassword(value, known);
    },
    [history, fillSavedPassword],
  );

  // Mount: history, preselection, other windows' changes.
  useEffect(() => {
    const records = loadHistory().records;
    setHistory(records);
    // A remount within the same page keeps what the user typed and saw.
    if (!loginFormState().initialised) {
      patchLoginForm({ initialised: true });
      const initial = defaultCompany || records[0]?.company || "";
      if (initial) selectCompany(initial, records);
    }
    const onStorage = (e: StorageEvent) => {
      if (e.key === null || e.key === HISTORY_KEY) setHistory(loadHistory().records);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
    // Preselect once per mount only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The page's style sheet and the hidden body overflow while shown.
  useEffect(() => {
    let style = document.getElementById(LOGIN_STYLE_ID) as HTMLStyleElement | null;
    const created = !style;
    if (!style) {
      style = document.createElement("style");
      style.id = LOGIN_STYLE_ID;
      document.head.appendChild(style);
    }
    style.textContent = loginStyleSheet(brandGradient, autocompletePopoverBg);
    const overflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    return () => {
      document.body.style.overflow = overflow;
      if (created) style?.remove();
    };
  }, [brandGradient, autocompletePopoverBg]);

  // Single sign-on enforcement: 600 ms after the company last changed; a newer
  // change cancels the older check.
  useEffect(() => {
    const trimmed = company.trim();
    if (!ssoApiBase || ssoProviders.length === 0 || !trimmed) {
      setEnforcement({ enforced: false, provider: null });
      return;
    }
    const controller = new AbortController();
    const timer = setTimeout(() => {
      fetch(`${ssoApiBase}/auth/sso/enforce-status?company=${encodeURIComponent(trimmed)}`, {
        signal: controller.signal,
      })
        .then(async (res) => {
          if (!res.ok) return { enforced: false, provider: null };
          const body = (await res.json()) as { enforced?: unknown; provider?: unknown };
          return {
            enforced: body.enforced === true,
            provider: typeof body.provider === "string" ? body.provider : null,
          };
        })
        .catch(() => ({ enforced: false, provider: null }))
        .then((result) => {
          if (!controller.signal.aborted) setEnforcement(result);
        });
    }, SSO_ENFORCE_DELAY_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
    // ssoProviders is compared by content
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [company, ssoApiBase, ssoProviders.join(",")]);

  const onUsernameChange = (value: string) => {
    nextFill();
    patchLoginForm({ username: value, password: "", fromStore: false });
  };

  // Only the user leaving the field fills the password, never a blur that a
  // script dispatched.
  const onUsernameBlur = (e: FocusEvent<Element>) => {
    if (!e.nativeEvent.isTrusted) return;
    if (!password && company.trim() && username.trim()) void fillSavedPassword(company.trim(), username.trim());
  };

  const onPasswordChange = (value: string) => {
    nextFill();
    patchLoginForm({ password: value, fromStore: false });
  };

  const clearSavedPassword = async () => {
    nextFill();
    try {
      await store.clear(company.trim(), username.trim());
    } catch {
      // nothing saved that could be removed
    }
    setPassword("");
    setFromStore(false);
    passwordRef.current?.focus();
  };

  const removeCompany = (value: string) => {
    const next = deleteCompany(value).records;
    setHistory(next);
    if (value === company) {
      nextFill();
      patchLoginForm({ company: "", username: "", password: "", fromStore: false });
    }
  };

  const onClearHistory = () => {
    clearHistory();
    nextFill();
    patchLoginForm({ history: [], company: "", username: "", password: "", fromStore: false });
  };

  const askToSave = (save: () => Promise<void>): Promise<void> => {
    if (onSavePasswordPrompt) return Promise.resolve(onSavePasswordPrompt(save)).catch(() => undefined);
    return new Promise<void>((resolve) => {
      patchLoginForm({
        savePrompt: (accept: boolean) => {
          patchLoginForm({ savePrompt: null });
          if (!accept) return resolve();
          save()
            .catch(() => undefined)
            .finally(resolve);
        },
      });
    });
  };

  const submit = async () => {
    const c = company.trim();
    const u = username.trim();
    if (!c || !u || !password.trim()) {
      setError(tr("login.fillAll"));
      return;
    }
    setError(null);
    setBusy(true);
    try {
      await onSubmit(c, u, password);
      await waitForNativeWrite?.();
      setHistory(recordLogin(c, u).records);
      // The prompt comes before leaving the page: our own dialog cannot outlive
      // the full page load that onLoginSuccess starts.
      // An entry that can no longer be decrypted (a later browser session)
      // counts as none: the offer comes back and a new entry replaces it.
      const saved = await store.load(c, u).catch(() => null);
      if (saved === null) {
        const typed = password;
        await askToSave(() => store.save(c, u, typed));
      }
      onLoginSuccess();
    } catch (e) {
      setError(messageOf(e) || tr("login.loginFailed"));
    } finally {
      setBusy(false);
    }
  };

  const startSso = (provider: SsoProvider) => {
    if (ssoStarting || !ssoApiBase) return;
    const c = company.trim();
    if (!c) {
      setError(tr("login.ssoNeedCompany"));
      return;
    }
    patchLoginForm({ ssoStarting: provider });
    const query = new URLSearchParams({ returnTo: window.location.origin, slug: c });
    if (ssoApp) query.set("app", ssoApp);
    navigate(`${ssoApiBase}/auth/sso/${provider}/authorize?${query.toString()}`);
  };

  const filled = company.trim() !== "" && username.trim() !== "" && password !== "";
  const inputClasses = useMemo(() => ({ label: "text-white/80!", inputWrapper: "shadow-none" }), []);

  const companyField =
    history.length === 0 ? (
      <Input
        label={tr("login.company")}
        labelPlacement="outside"
        placeholder={tr("login.companyPlaceholder")}
        value={company}
        onValueChange={(v) => selectCompany(v)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            usernameRef.current?.focus();
          }
        }}
        isDisabled={busy}
        autoComplete="organization"
        classNames={inputClasses}
      />
    ) : (
      <Autocomplete
        label={tr("login.company")}
        labelPlacement="outside"
        placeholder={tr("login.companyPlaceholder")}
        allowsCustomValue
        menuTrigger="focus"
        defaultFilter={() => true}
        inputValue={company}
        onInputChange={(v) => {
          if (v !== company) selectCompany(v);
        }}
        onSelectionChange={(key) => {
          if (key !== null) selectCompany(String(key));
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            // Let the list take the highlighted entry first.
            setTimeout(() => usernameRef.current?.focus(), 0);
          }
        }}
        isDisabled={busy}
        inputProps={{ classNames: inputClasses }}
        popoverProps={{ classNames: { content: "login-autocomplete-popover" } }}
        aria-label={tr("login.company")}
        items={history}
      >
        {(item) => (
          <AutocompleteItem
            key={item.company}
            textValue={item.company}
            endContent={
              <Button
                isIconOnly
                size="sm"
                variant="light"
                aria-label={`删除 ${item.company}`}
                title={`删除 ${item.company}`}
                onPress={() => removeCompany(item.company)}
                className="min-w-6 w-6 h-6 text-white/60"
              >
                ×
              </Button>
            }
          >
            {item.company}
          </AutocompleteItem>
        )}
      </Autocomplete>
    );

  return (
    // The page is always dark, whatever the console theme: HeroUI's dark tokens apply inside.
    <div className={`login-root dark text-foreground ${bgClassName ?? ""}`}>
      {bgOverlay}
      <div className="login-center">
        <section className="login-card" aria-labelledby="login-app-name">
          <div className="flex flex-col items-center gap-2">
            <div className={`login-logo-box ${logoBoxClassName ?? ""}`}>{logo}</div>
            <h1 id="login-app-name" className="text-xl font-semibold text-white">
              {appName}
            </h1>
            {appSubtitle && <p className="text-sm text-white/60">{appSubtitle}</p>}
          </div>
          <Divider className="my-5 bg-white/10" />
          {defaultCompany && (
            <p className="mb-3 text-sm text-white/70">
              {tr("login.enterprise")} <span className="font-medium text-white">{defaultCompany}</span>
            </p>
          )}
          {notice && (
            <p role="status" className="mb-4 rounded-md bg-warning-500/15 px-3 py-2 text-sm text-warning-300">
              {notice}
            </p>
          )}
          <form
            noValidate
            className="flex flex-col gap-5"
            onSubmit={(e) => {
              e.preventDefault();
              void submit();
            }}
          >
            {companyField}
            {enforcement.enforced ? (
              <p role="status" className="login-sso-notice">
                {tr("login.ssoEnforced")}
              </p>
            ) : (
              <>
                <Input
                  ref={usernameRef}
                  label={tr("login.username")}
                  labelPlacement="outside"
                  placeholder={tr("login.usernamePlaceholder")}
                  value={username}
                  onValueChange={onUsernameChange}
                  onBlur={onUsernameBlur}
                  onKeyDown={(e) => {
                    if (e.key === "Enter") {
                      e.preventDefault();
                      passwordRef.current?.focus();
                    }
                  }}
                  isDisabled={busy}
                  autoComplete="username"
                  classNames={inputClasses}
                />
                <div className="flex flex-col gap-1">
                  <Input
                    ref={passwordRef}
                    label={tr("login.password")}
                    labelPlacement="outside"
                    placeholder={tr("login.passwordPlaceholder")}
                    type={showPassword ? "text" : "password"}
                    value={password}
                    onValueChange={onPasswordChange}
                    onKeyDown={(e) => {
                      // Enter submits even while the button is disabled, so blank fields get their message.
                      if (e.key === "Enter") {
                        e.preventDefault();
                        void submit();
                      }
                    }}
                    isDisabled={busy}
                    autoComplete="current-password"
                    classNames={inputClasses}
                    endContent={
                      <button
                        type="button"
                        className="text-white/60 hover:text-white focus-visible:outline-2"
                        aria-label={showPassword ? tr("hidePassword") : tr("showPassword")}
                        title={showPassword ? tr("hidePassword") : tr("showPassword")}
                        onClick={() => patchLoginForm({ showPassword: !loginFormState().showPassword })}
                      >
                        {showPassword ? <EyeOff size={16} aria-hidden /> : <Eye size={16} aria-hidden />}
                      </button>
                    }
                  />
                  {fromStore && (
                    <button
                      type="button"
                      className="self-start text-xs text-white/60 hover:text-white"
                      onClick={() => void clearSavedPassword()}
                    >
                      {tr("login.savedPasswordHint")}
                    </button>
                  )}
                </div>
                {error && (
                  <p role="alert" className="text-sm text-danger-400">
                    {error}
                  </p>
                )}
                <Button
                  type="submit"
                  className={`w-full font-medium text-white ${submitButtonClassName ?? ""}`}
                  isDisabled={busy || !filled}
                  isLoading={busy}
                >
                  {busy ? tr("login.signingIn") : tr("login.signIn")}
                </Button>
              </>
            )}
            {enforcement.enforced && error && (
              <p role="alert" className="text-sm text-danger-400">
                {error}
              </p>
            )}
          </form>

          {ssoProviders.length > 0 && (
            <div className="mt-6 flex flex-col items-center gap-3">
              <div className="flex w-full items-center gap-3 text-xs text-white/50">
                <Divider className="flex-1 bg-white/10" />
                <span>{tr("or")}</span>
                <Divider className="flex-1 bg-white/10" />
              </div>
              <p className="text-xs text-white/60">{tr("login.orUseSso")}</p>
              <div className="flex gap-4">
                {ssoProviders.map((p) => {
                  const title = tr(`loginWith.${p}` as LoginTextKey);
                  const state = ssoStarting === null ? "" : ssoStarting === p ? "login-sso-starting" : "login-sso-dim";
                  return (
                    <button
                      key={p}
                      type="button"
                      title={title}
                      aria-label={title}
                      className={`login-sso-btn ${state}`}
                      onClick={() => startSso(p)}
                    >
                      <SsoProviderIcon provider={p} />
                    </button>
                  );
                })}
              </div>
            </div>
          )}

          <div className="mt-6 flex flex-col items-center gap-2 text-xs">
            <button type="button" className="text-white/50 hover:text-white/80" onClick={onClearHistory}>
              {tr("login.clearHistory")}
            </button>
            {registerHref && (
              <Link href={registerHref} size="sm" className="text-white/70">
                {tr("login.registerLink")}
              </Link>
            )}
            <p className="flex items-center gap-1 text-white/60">
              <ShieldCheck size={12} aria-hidden />
              {tr("login.dataProtected")}
            </p>
          </div>
        </section>
        {showFeatureChips && (
          <ul className="mt-4 flex gap-2 text-xs text-white/70" aria-label="features">
            {(["login.featureSecurity", "login.featureMultiAccount", "login.featureCloudSync"] as const).map((k) => (
              <li key={k} className="rounded-full bg-white/10 px-3 py-1">
                {tr(k)}
              </li>
            ))}
          </ul>
        )}
        {footer && <div className="mt-4 text-xs text-white/60">{footer}</div>}
      </div>
      <SavePasswordDialog
        isOpen={savePrompt !== null}
        prompt={tr("login.savePasswordPrompt")}
        yes={tr("login.savePasswordYes")}
        no={tr("login.savePasswordNo")}
        onAnswer={(accept) => savePrompt?.(accept)}
      />
    </div>
  );
}
