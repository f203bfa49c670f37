// The query cache of a signed-in console and the start of each page visit's
// reads. A start that is already signed in makes the cache at boot, so the
// page at the address starts its reads beside the layout's chunks instead of
// after the layout's first render; the signed-in shell then takes it over.
import type { QueryClient } from "@tanstack/react-query";
import { createQueryClient, endVisitAnswers } from "../api/query";
import { localUserKey } from "../session";
import { pageAt, pagePath, type PagePrefetch, type VisitAt, type VisitStarter } from "./routes";

// Small modules (query options of the pages' first reads), part of the
// signed-in shell: a visit runs its prefetch during the route's render,
// before the page's own chunk is in.
const prefetchers = import.meta.glob<PagePrefetch>("../pages/**/*Page.prefetch.ts", {
  eager: true,
  import: "prefetch",
});

// The visit each console's cache started last: a render of the same visit
// (React may render a page several times before it shows) starts nothing. A
// visit is its address and the router's key of it (a history entry the
// router did not make has the key "default" at every address).
// A visit started at boot has no router key yet: the router's first location
// at the same address takes it over.
const BOOT_VISIT = "boot";
const lastVisit = new WeakMap<QueryClient, { key: string; address: string }>();

/** Starts the reads of a page's visit, if the page has a prefetch module. */
export function startVisit(client: QueryClient, modulePath: string, at: VisitAt, key: string = BOOT_VISIT): void {
  const address = `${pagePath(at.pathname)}?${at.search.toString()}`;
  const last = lastVisit.get(client);
  lastVisit.set(client, { key, address });
  if (last?.address === address && (last.key === key || last.key === BOOT_VISIT)) return;
  // A new visit: what the last one's prefetch brought is no longer fresh for anyone.
  if (last) endVisitAnswers(client);
  prefetchers[`../pages/${modulePath}.prefetch.ts`]?.(client, at);
}

/** The visit starter a signed-in shell provides to its routes. */
export function visitStarter(client: QueryClient): VisitStarter {
  return (modulePath, at, key) => startVisit(client, modulePath, at, key);
}

let primed: { client: QueryClient; user: string | null } | null = null;

/** A signed-in start: makes the console's cache and starts the reads of the page at the address. */
export function primeConsoleCache(pathname: string, search: string): void {
  const modulePath = pageAt(pathname);
  if (!modulePath) return;
  const client = createQueryClient();
  primed = { client, user: localUserKey() };
  startVisit(client, modulePath, { pathname, search: new URLSearchParams(search) });
}

/**
 * The cache for a signed-in shell about to mount: the one made at boot when it
 * belongs to the same user, else a new one. The primed cache stays on offer
 * until `settleConsoleCache` (the shell's first commit), so a render React
 * repeats takes the same one.
 */
export function takeConsoleCache(): QueryClient {
  return primed && primed.user === localUserKey() ? primed.client : createQueryClient();
}

/** The shell committed: a later console (another user, a new sign-in) gets a cache of its own. */
export function settleConsoleCache(): void {
  primed = null;
}
