import { isDivider, navItems, type NavGroup, type NavItem } from "./types";

export interface LocationLike {
  pathname: string;
  /** Query string with or without the leading "?". */
  search: string;
}

function splitPath(path: string): { path: string; query: string } {
  const i = path.indexOf("?");
  return i < 0 ? { path, query: "" } : { path: path.slice(0, i), query: path.slice(i + 1) };
}

/** Whether a navigation entry's path names the current location exactly. */
export function matchesLocation(entryPath: string, location: LocationLike): boolean {
  const { path, query } = splitPath(entryPath);
  if (location.pathname !== path) return false;
  const params = new URLSearchParams(location.search);
  if (query) {
    const eq = query.indexOf("=");
    const key = eq < 0 ? query : query.slice(0, eq);
    const value = eq < 0 ? "" : query.slice(eq + 1);
    return params.get(key) === value;
  }
  const tab = params.get("tab");
  return tab === null || tab === "all";
}

/** Path without its query; "/" never counts as a prefix of anything. */
function prefixes(entryPath: string, pathname: string): boolean {
  const { path } = splitPath(entryPath);
  return path !== "/" && pathname.startsWith(path + "/");
}

export function firstItem(group: NavGroup): NavItem | undefined {
  return group.children.find((e): e is NavItem => !isDivider(e));
}

/** The rail group to highlight for a location, or undefined for none. */
export function activeGroupId(groups: NavGroup[], location: LocationLike): string | undefined {
  const exact = groups.find((g) => navItems(g).some((i) => matchesLocation(i.path, location)));
  if (exact) return exact.id;
  const prefix = groups.find((g) => navItems(g).some((i) => prefixes(i.path, location.pathname)));
  return prefix?.id;
}

export interface Crumb {
  label: string;
  /** Link target; absent for the current (last) crumb. */
  to?: string;
  current: boolean;
}

/**
 * Header trail for a location. `t` translates a label key; groups are the
 * filtered rail groups in rail order.
 */
export function breadcrumbs(groups: NavGroup[], location: LocationLike, t: (key: string) => string): Crumb[] {
  for (const group of groups) {
    const items = navItems(group);
    const item = items.find((i) => matchesLocation(i.path, location));
    if (!item) continue;
    if (items.length === 1 && splitPath(item.path).path === "/") {
      return [{ label: t(group.labelKey), current: true }];
    }
    return [
      { label: t(group.labelKey), to: firstItem(group)?.path, current: false },
      { label: t(item.labelKey), current: true },
    ];
  }
  for (const group of groups) {
    const item = navItems(group).find((i) => prefixes(i.path, location.pathname));
    if (!item) continue;
    const base = splitPath(item.path).path;
    const next = location.pathname.slice(base.length + 1).split("/")[0];
    return [
      { label: t(group.labelKey), to: firstItem(group)?.path, current: false },
      { label: `${t(item.labelKey)} · ${next}`, current: true },
    ];
  }
  const first = groups[0];
  return [{ label: first ? t(first.labelKey) : "首页", current: true }];
}
