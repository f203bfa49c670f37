import { HeroUIProvider, Spinner } from "@heroui/react";
import { StrictMode, Suspense, useEffect, useState, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider, getI18n } from "react-i18next";
import { RouterProvider, createBrowserRouter, type DataRouter } from "react-router";
// By file, not the api index: the index also brings the query layer, which
// only the signed-in console needs.
import { setCredentialSource } from "../api/core";
import { installFocusKeeper } from "../kit/focusKeeper";
import {
  AuthProvider,
  isDesktopShell,
  isSignedIn,
  reconcileAtStart,
  registerDefaultProduct,
  sessionCredentials,
  sessionEndNotice,
  sessionSettledAtStart,
} from "../session";
import type { SignInReturn } from "../session/RequireAuth";
import { ProductAccessGate, checkAccessAtBoot } from "./access/ProductAccessGate";
import { PRODUCT_ID } from "./config";
import { initI18n } from "./i18n";
import { IdentityBoundary } from "./IdentityBoundary";
import Placeholder from "./Placeholder";
import { consoleRoutes, preloadPageAt, signInReturnPath } from "./routes";
import { applyProductTheme } from "./theme/productTheme";
import { applyResolvedTheme, readPreference, resolveTheme } from "./theme/preference";
import { ThemeProvider } from "./theme/ThemeProvider";

// The sign-in page belongs to the session client; found by path so the shell
// builds before it lands. It is part of the first screen (not lazy): a lazy
// page would first show the loading fallback, and React then holds the
// resolved page back for a moment.
const loginModules = import.meta.glob<{ default: ComponentType }>("../session/login/LoginPage.tsx", { eager: true });
const LoginPage = loginModules["../session/login/LoginPage.tsx"]?.default ?? Placeholder;

// The signed-in layout (with its header services, query cache and toast
// host) is loaded only once someone is signed in; its "nav" texts load
// beside its chunk, not on the sign-in screen. A start that is already signed
// in begins loading it (and the page of the address) at boot.
let shellLoad: Promise<{ default: ComponentType }> | null = null;
let LoadedShell: ComponentType | null = null;
const loadShell = () =>
  (shellLoad ??= Promise.all([import("./SignedInShell"), getI18n()?.loadNamespaces("nav")]).then(([shell]) => {
    LoadedShell = shell.default;
    return shell;
  }));

function ShellLayout() {
  // Already in: rendered at once. Otherwise a loading screen until it is, set
  // by state rather than by suspending: React holds content that resolves
  // behind a suspense fallback back for a moment, this swaps at once.
  const [Shell, setShell] = useState<ComponentType | null>(() => LoadedShell);
  const [failed, setFailed] = useState<{ error: unknown } | null>(null);
  useEffect(() => {
    // The load is shared and made once; a state set after an unmount is dropped by React.
    if (!Shell)
      loadShell().then(
        (m) => setShell(() => m.default),
        (error: unknown) => setFailed({ error }),
      );
  }, [Shell]);
  // A chunk that cannot load is a render fault of the route (its error screen offers a reload).
  if (failed) throw failed.error;
  return Shell ? <Shell /> : <FullScreenLoading />;
}

function ConsoleRouter({ router }: { router: DataRouter }) {
  return (
    <AuthProvider>
      <RouterProvider router={router} />
    </AuthProvider>
  );
}

/**
 * Longest wait for the native session before the first render (its answer
 * takes a few milliseconds); past it the page starts without knowing it.
 */
const SESSION_AT_START_LIMIT_MS = 250;

let loadsStarted = false;

/** A signed-in start: what the console needs first is asked for at once (once). */
function startLoadsFor(signedIn: boolean): void {
  if (!signedIn || loadsStarted) return;
  loadsStarted = true;
  const { pathname, search } = window.location;
  // In this order: the access check (when the session is known), the page's
  // first reads (the console's cache and the pages' prefetch modules are
  // small), then the chunks of the layout and the page.
  checkAccessAtBoot(PRODUCT_ID);
  void import("./consoleCache").then((cache) => cache.primeConsoleCache(pathname, search)).catch(() => undefined);
  void loadShell().catch(() => undefined);
  preloadPageAt(pathname);
}

function FullScreenLoading() {
  return (
    <div className="flex h-screen w-full items-center justify-center gap-2 text-default-500">
      <Spinner size="sm" aria-label="Loading…" />
      <span>Loading…</span>
    </div>
  );
}

export async function boot(root: HTMLElement): Promise<void> {
  // Every platform request reads its token and organisation from the session client.
  setCredentialSource(sessionCredentials);
  registerDefaultProduct(PRODUCT_ID);
  // In the desktop the native session decides the first screen. Read it now,
  // beside the rest of the set-up, so the first render draws that screen
  // (the sign-in page, or the access check) rather than a waiting one.
  const settling = isDesktopShell() ? reconcileAtStart(SESSION_AT_START_LIMIT_MS) : null;
  // Before the loads: the layout's chunk loads its texts beside it.
  const { instance } = initI18n();
  startLoadsFor(isSignedIn());
  applyProductTheme(PRODUCT_ID);
  installFocusKeeper();
  // Before the first paint, so the access screens already wear the right theme.
  applyResolvedTheme(
    resolveTheme(readPreference(), window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false),
  );
  if (settling && (await settling)) startLoadsFor(isSignedIn());
  const routes = consoleRoutes(<ShellLayout />, <LoginPage />);
  const router = createBrowserRouter(routes);
  if (sessionSettledAtStart() && !isSignedIn()) {
    // Known to be signed out: start on the sign-in page, with the return
    // address the guard's redirect would have given it.
    const from = signInReturnPath(routes, window.location);
    if (from !== null) {
      const back: SignInReturn = { from, notice: sessionEndNotice() };
      await router.navigate("/login", { replace: true, state: back });
    }
  }
  createRoot(root).render(
    <StrictMode>
      <ProductAccessGate productId={PRODUCT_ID}>
        <IdentityBoundary>
          <ThemeProvider>
            <HeroUIProvider>
              <I18nextProvider i18n={instance}>
                <Suspense fallback={<FullScreenLoading />}>
                  <ConsoleRouter router={router} />
                </Suspense>
              </I18nextProvider>
            </HeroUIProvider>
          </ThemeProvider>
        </IdentityBoundary>
      </ProductAccessGate>
    </StrictMode>,
  );
}
