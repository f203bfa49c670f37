/**
 * Route table of the console.
 *
 * Every page is one module with a default-exported component at a fixed path
 * under src/pages/ (the PAGES table in ./pages.ts). The module is found by a lazy
 * glob over src/pages/**\/*Page.tsx: while the file does not exist the route
 * shows the "建设中" placeholder inside the layout; once it exists the route
 * loads it as its own chunk. So a page lands by creating its file:
 *
 *   // src/pages/codes/issue/IssuePage.tsx
 *   export default function IssuePage() { ... }
 *
 * To keep a page elsewhere, edit only its line in PAGES. Pages import from
 * kit/, api/ and session/, never from another page area. Routes carry no
 * scope checks: scopes only hide navigation entries.
 *
 * A page whose first screen waits for the platform can start those reads
 * before its chunk is in and before it renders: a module beside it,
 * `<Name>Page.prefetch.ts`, exports `prefetch(client, at)`, which hands the
 * same query options the page reads to `prefetchVisit` (api/query). It runs
 * once per visit (each new location of the route), on a signed-in start
 * already at boot. A `<Name>Page.reads.ts` beside it lists the same reads as
 * paths, sent before the console has loaded (shell/earlyReads.ts).
 */
import type { QueryClient } from "@tanstack/react-query";
import {
  createContext,
  lazy,
  useContext,
  useEffect,
  useState,
  type ComponentType,
  type LazyExoticComponent,
} from "react";
import { getI18n } from "react-i18next";
import { Navigate, matchPath, matchRoutes, useLocation, type RouteObject } from "react-router";
// By file, not the kit index: the index would bring every kit component into the first screen.
import { RenderBoundary } from "../kit/RenderBoundary";
import { RequireAuth } from "../session";
import { RouteFault } from "./RouteFault";
import Placeholder from "./Placeholder";
import { PAGES, pagePath } from "./pages";

export { PAGES, pagePath };

type PageModule = { default: ComponentType };

/** Translation namespaces a page reads, loaded beside its chunk (not at start). */
export const PAGE_NAMESPACES: Record<string, readonly string[]> = {
  "enterprise/AdminConsolePage": ["enterpriseAdmin"],
};

const modules = import.meta.glob<PageModule>(["../pages/**/*Page.tsx", "!../pages/**/*.test.tsx"]);

export function pageModuleKey(modulePath: string): string {
  return `../pages/${modulePath}.tsx`;
}

interface PageEntry {
  /** Loads the page's chunk (and its texts) once; later calls share the load. */
  start(): Promise<PageModule>;
  /** Set once the chunk is in. */
  loaded: ComponentType | null;
  Lazy: LazyExoticComponent<ComponentType>;
}

const entries = new Map<string, PageEntry>();

function entryFor(modulePath: string): PageEntry | null {
  const key = pageModuleKey(modulePath);
  const known = entries.get(key);
  if (known) return known;
  const load = modules[key];
  if (!load) return null;
  const namespaces = PAGE_NAMESPACES[modulePath];
  let started: Promise<PageModule> | null = null;
  const entry: PageEntry = {
    start: () =>
      (started ??= (
        namespaces ? Promise.all([load(), getI18n()?.loadNamespaces([...namespaces])]).then(([m]) => m) : load()
      ).then((m) => {
        entry.loaded = m.default;
        return m;
      })),
    loaded: null,
    Lazy: lazy(() => entry.start()),
  };
  entries.set(key, entry);
  return entry;
}

/** Where a visit is: the route's path and query (the router's location, or the address at boot). */
export interface VisitAt {
  pathname: string;
  search: URLSearchParams;
}

/** A page's prefetch module (`<Name>Page.prefetch.ts`) exports one of these as `prefetch`. */
export type PagePrefetch = (client: QueryClient, at: VisitAt) => void;

/**
 * Starts the reads of a page's visit; `key` names the visit (the router's
 * location key). Provided by the signed-in shell, which holds the query cache
 * and the pages' prefetch modules.
 */
export type VisitStarter = (modulePath: string, at: VisitAt, key: string) => void;

export const VisitContext = createContext<VisitStarter | null>(null);

/** The page module a path shows, if any. */
export function pageAt(pathname: string): string | null {
  const at = pagePath(pathname);
  return Object.entries(PAGES).find(([path]) => matchPath({ path, end: true }, at))?.[1] ?? null;
}

function useVisit(modulePath: string): void {
  const start = useContext(VisitContext);
  const { pathname, search, key } = useLocation();
  // During render, not in an effect: the reads start beside the page's chunk
  // instead of after it has loaded, rendered and committed. Repeated renders
  // of one visit start nothing.
  start?.(modulePath, { pathname, search: new URLSearchParams(search) }, key);
}

const components = new Map<string, ComponentType>();

/**
 * The page component for a module path: lazily loaded when the file exists,
 * else the placeholder. A page whose chunk is already in (see preloadPageAt)
 * renders at once: a lazy page would first show the loading fallback, and
 * React then holds the resolved page back for a moment.
 */
export function pageComponent(modulePath: string): ComponentType {
  const key = pageModuleKey(modulePath);
  let c = components.get(key);
  if (!c) {
    const entry = entryFor(modulePath);
    if (!entry) {
      c = Placeholder;
    } else {
      const RoutePage = () => {
        useVisit(modulePath);
        // Chosen once per mount: switching from the lazy one to the loaded one would remount the page.
        const [Page] = useState<ComponentType>(() => entry.loaded ?? entry.Lazy);
        return <Page />;
      };
      c = RoutePage;
    }
    components.set(key, c);
  }
  return c;
}

/** Starts loading the page a path shows (a signed-in start: its chunk loads beside the layout's). */
export function preloadPageAt(pathname: string): void {
  const modulePath = pageAt(pathname);
  if (!modulePath) return;
  void entryFor(modulePath)
    ?.start()
    .catch(() => undefined);
}

/**
 * Marks the root element once a route's content has mounted (not a loading
 * fallback): the desktop shell reports the next frame as the content's first
 * paint, which the start-up benchmark times.
 */
function ContentMounted({ route, children }: { route: string; children: React.ReactNode }) {
  useEffect(() => {
    document.documentElement.setAttribute("data-content-mounted", route);
  }, [route]);
  return children;
}

export function consoleRoutes(layout: React.ReactNode, login: React.ReactNode): RouteObject[] {
  const pageRoutes: RouteObject[] = Object.entries(PAGES).map(([path, modulePath]) => {
    const Page = pageComponent(modulePath);
    // A render fault stays inside the layout, and leaving the page clears it.
    return {
      path,
      element: (
        <RenderBoundary resetKey={path}>
          <ContentMounted route={path}>
            <Page />
          </ContentMounted>
        </RenderBoundary>
      ),
      errorElement: <RouteFault />,
    };
  });
  return [
    { path: "/login", element: <ContentMounted route="/login">{login}</ContentMounted> },
    {
      element: <RequireAuth>{layout}</RequireAuth>,
      errorElement: <RouteFault />,
      children: [{ index: true, element: <Navigate to="/dashboard" replace /> }, ...pageRoutes],
    },
    { path: "*", element: <Navigate to="/dashboard" replace /> },
  ];
}

/**
 * Where the sign-in guard would send a signed-out visitor of this address
 * back to after signing in: the page asked for, or the dashboard for the
 * start and unknown addresses (they redirect there first). Null on the
 * sign-in page itself.
 */
export function signInReturnPath(
  routes: RouteObject[],
  location: { pathname: string; search: string; hash: string },
): string | null {
  const leaf = matchRoutes(routes, location.pathname)?.at(-1)?.route;
  if (!leaf || leaf.path === "/login") return null;
  if (leaf.index || leaf.path === "*") return "/dashboard";
  return `${location.pathname}${location.search}${location.hash}`;
}
