// A signed-in start in a browser: the access check and the first reads of the
// page at the address leave from a script inlined into the page (src/early.ts,
// see earlyScript in vite.config.ts), before the console's libraries have
// loaded and been evaluated (a third of a second on a cold start). The
// request core hands each answer to the first request for it (api/early.ts).
// A page lists its first reads as paths in `<Name>Page.reads.ts` (export
// `firstReads(at)`), beside its prefetch module, which reads the same answers
// through the query layer. What this module imports runs before any library:
// it must import none.
import { resolveUrl } from "../api/core";
import { sendEarly } from "../api/early";
import { isDesktopShell } from "../session/native";
import { readStoredTokens } from "../session/storage";
import { accessPath } from "./access/checkAccess";
import { PRODUCT_ID } from "./config";
import { PAGES, pagePath } from "./pages";

export interface ReadsAt {
  pathname: string;
  search: URLSearchParams;
}
export type FirstReads = (at: ReadsAt) => string[];

const readers = import.meta.glob<FirstReads>("../pages/**/*Page.reads.ts", { eager: true, import: "firstReads" });

/** The first reads of the page at `pathname`: its reads module's paths, none without one. */
export function firstReadsAt(at: ReadsAt): string[] {
  const modulePath = PAGES[pagePath(at.pathname)];
  const reads = modulePath ? readers[`../pages/${modulePath}.reads.ts`] : undefined;
  return reads ? reads(at) : [];
}

/** The chunks a signed-in start loads after the entry (named by the build; none in development). */
interface StartChunks {
  shell: string[];
  pages: Record<string, string[]>;
}
const START_CHUNKS = Symbol.for("pelkor.startChunks");

function preload(files: string[]): void {
  for (const href of new Set(files)) {
    const link = document.createElement("link");
    link.rel = "modulepreload";
    link.crossOrigin = "";
    link.href = href;
    document.head.appendChild(link);
  }
}

/**
 * Sends the access check and the page's first reads, and names the chunks to
 * load, when the stored session is usable as it is. The desktop's first
 * screen comes from the native session, read at boot: it starts nothing here.
 */
export function startEarlyReads(location: { pathname: string; search: string } = window.location): void {
  if (isDesktopShell()) return;
  const set = readStoredTokens();
  if (!set?.accessToken || set.expiresAt <= Date.now()) return;
  const at = { pathname: location.pathname, search: new URLSearchParams(location.search) };
  for (const path of [accessPath(PRODUCT_ID), ...firstReadsAt(at)]) {
    sendEarly(resolveUrl(path), set.accessToken, set.orgId);
  }
  // And the signed-in shell's chunks and the page's load beside the entry's.
  const chunks = (globalThis as { [START_CHUNKS]?: StartChunks })[START_CHUNKS];
  const modulePath = PAGES[pagePath(at.pathname)];
  if (chunks) preload([...chunks.shell, ...((modulePath && chunks.pages[modulePath]) || [])]);
}
