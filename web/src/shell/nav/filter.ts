import type { NavEntry, NavGroup } from "./types";

export type HasAnyScope = (...scopes: string[]) => boolean;

function allowed(required: string[] | undefined, hasAnyScope: HasAnyScope): boolean {
  return !required || required.length === 0 || hasAnyScope(...required);
}

/**
 * Hides groups and entries the user holds none of the scopes for. Routes are
 * not guarded: this only decides what the rail offers. A divider left alone
 * survives, so a group made only of dividers is kept; a group with no entries
 * at all is dropped.
 */
export function filterNavGroups(groups: NavGroup[], hasAnyScope: HasAnyScope): NavGroup[] {
  const out: NavGroup[] = [];
  for (const group of groups) {
    if (!allowed(group.requiredScopes, hasAnyScope)) continue;
    const children: NavEntry[] = group.children.filter((e) => allowed(e.requiredScopes, hasAnyScope));
    if (children.length === 0) continue;
    out.push({ ...group, children });
  }
  return out;
}

/** A group opens no menu when flagged so or when it has at most one item. */
export function opensMenu(group: NavGroup): boolean {
  if (group.hidePanel) return false;
  return group.children.filter((e) => e.kind !== "divider").length > 1;
}
