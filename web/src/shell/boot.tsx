import { HeroUIProvider, Spinner } from "@heroui/react";
import { StrictMode, Suspense, useEffect, useMemo, useState, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider, getI18n } from "react-i18next";
import { RouterProvider, createBrowserRouter } from "react-router";
// By file, not the api index: the index also brings the query layer, which
// only the signed-in console needs.
import { setCredentialSource } from "../api/core";
import { installFocusKeeper } from "../kit/focusKeeper";
import { AuthProvider, isSignedIn, registerDefaultProduct, sessionCredentials } from "../session";
import { ProductAccessGate, checkAccessAtBoot } from "./access/ProductAccessGate";
import { PRODUCT_ID } from "./config";
import { initI18n } from "./i18n";
import { IdentityBoundary } from "./IdentityBoundary";
import Placeholder from "./Placeholder";
import { consoleRoutes, preloadPageAt } from "./routes";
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
    if (Shell) return;
    let live = true;
    loadShell().then(
      (m) => live && setShell(() => m.default),
      (error: unknown) => live && setFailed({ error }),
    );
    return () => {
      live = false;
    };
  }, [Shell]);
  // A chunk that cannot load is a render fault of the route (its error screen offers a reload).
  if (failed) throw failed.error;
  return Shell ? <Shell /> : <FullScreenLoading />;
}

function ConsoleRouter() {
  const router = useMemo(() => createBrowserRouter(consoleRoutes(<ShellLayout />, <LoginPage />)), []);
  return (
    <AuthProvider>
      <RouterProvider router={router} />
    </AuthProvider>
  );
}

function FullScreenLoading() {
  return (
    <div className="flex h-screen w-full items-center justify-center gap-2 text-default-500">
      <Spinner size="sm" aria-label="Loading…" />
      <span>Loading…</span>
    </div>
  );
}

export function boot(root: HTMLElement): void {
  // Every platform request reads its token and organisation from the session client.
  setCredentialSource(sessionCredentials);
  const { instance } = initI18n();
  registerDefaultProduct(PRODUCT_ID);
  if (isSignedIn()) {
    const { pathname, search } = window.location;
    // In this order: the access check, the page's first reads (the console's
    // cache and the pages' prefetch modules are small), then the chunks of the
    // layout and the page.
    checkAccessAtBoot(PRODUCT_ID);
    void import("./consoleCache").then((cache) => cache.primeConsoleCache(pathname, search)).catch(() => undefined);
    void loadShell().catch(() => undefined);
    preloadPageAt(pathname);
  }
  applyProductTheme(PRODUCT_ID);
  installFocusKeeper();
  // Before the first paint, so the access screens already wear the right theme.
  applyResolvedTheme(
    resolveTheme(readPreference(), window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false),
  );
  createRoot(root).render(
    <StrictMode>
      <ProductAccessGate productId={PRODUCT_ID}>
        <IdentityBoundary>
          <ThemeProvider>
            <HeroUIProvider>
              <I18nextProvider i18n={instance}>
                <Suspense fallback={<FullScreenLoading />}>
                  <ConsoleRouter />
                </Suspense>
              </I18nextProvider>
            </HeroUIProvider>
          </ThemeProvider>
        </IdentityBoundary>
      </ProductAccessGate>
    </StrictMode>,
  );
}
