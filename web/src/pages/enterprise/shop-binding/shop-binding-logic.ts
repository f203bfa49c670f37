// Shop access as the page works with it: the grant button's rule, the
// direct-binding count, the bindings search and the toggle of a picker.
import type { ShopGrant } from "../../../api/admin";

export interface Selection {
  shops: string[];
  groups: string[];
  users: string[];
  depts: string[];
}

/** At least one shop (or group, while groups exist) and one user (or department, while departments exist). */
export function canGrant(s: Selection, groupsAvailable: boolean, deptsAvailable: boolean): boolean {
  const shops = s.shops.length > 0 || (groupsAvailable && s.groups.length > 0);
  const users = s.users.length > 0 || (deptsAvailable && s.depts.length > 0);
  return shops && users;
}

/** Direct bindings only: groups and departments expand on the platform. */
export const directBindings = (s: Selection) => s.shops.length * s.users.length;

/** Selects every visible id, or clears them when all are selected already. */
export function toggleVisible(selected: readonly string[], visible: readonly string[]): string[] {
  const all = visible.length > 0 && visible.every((id) => selected.includes(id));
  return all ? selected.filter((id) => !visible.includes(id)) : [...new Set([...selected, ...visible])];
}

export function filterGrants(grants: readonly ShopGrant[], search: string, permission: string): ShopGrant[] {
  const q = search.trim().toLowerCase();
  return grants.filter((g) => {
    if (permission !== "all" && g.permission !== permission) return false;
    if (!q) return true;
    return [g.shopName, g.userDisplayName, g.userEmail, g.shopId, g.userId].some((v) => v?.toLowerCase().includes(q));
  });
}
