// Sub-administrator grants as the page shows and edits them: names, the
// draft a drawer edits, the body it sends, and the checks before sending.
import {
  ALL_SCOPE_NAMES,
  isPlatformOnlyScope,
  patternMatches,
  modulePatternCatalogue,
  SCOPES,
  wideningWithoutOverrides,
  type ModuleDataScope,
} from "@contract/admin/permissions/index.ts";
import {
  userDisplay,
  type SubAdminGrantBody,
  type SubAdminGrantReply,
  type SubAdminTemplate,
  type UserOption,
} from "../../../api/admin";

export { wideningWithoutOverrides };

/**
 * The picker's patterns. The platform operator's own scopes cannot be
 * delegated (the platform refuses a pattern reaching one), so no pattern
 * that reaches one is offered.
 */
export const PATTERN_GROUPS = modulePatternCatalogue(SCOPES.filter((s) => !isPlatformOnlyScope(s.name)))
  .map((g) => ({
    ...g,
    patterns: g.patterns.filter(
      (e) => !ALL_SCOPE_NAMES.some((s) => isPlatformOnlyScope(s) && patternMatches(e.pattern, s)),
    ),
  }))
  .filter((g) => g.patterns.length > 0);

export const isActive = (g: SubAdminGrantReply) => !g.revokedAt;

export function grantName(g: SubAdminGrantReply, users: readonly UserOption[]): string {
  const u = users.find((x) => x.id === g.userId);
  return g.userDisplayName || g.userEmail || u?.name || u?.primaryEmail || g.userId;
}

export function grantEmail(g: SubAdminGrantReply, users: readonly UserOption[]): string | undefined {
  return g.userEmail || users.find((x) => x.id === g.userId)?.primaryEmail;
}

export function filterGrants(
  grants: readonly SubAdminGrantReply[],
  users: readonly UserOption[],
  search: string,
  includeRevoked: boolean,
) {
  const q = search.trim().toLowerCase();
  return grants.filter((g) => {
    if (!includeRevoked && !isActive(g)) return false;
    if (!q) return true;
    const hay = [grantName(g, users), grantEmail(g, users) ?? "", ...(g.moduleScopes ?? [])].join(" ").toLowerCase();
    return hay.includes(q);
  });
}

export interface Draft {
  userId: string;
  patterns: string[];
  tier: number;
  deptIds: string[];
  shopIds: string[];
  overrides: Record<string, ModuleDataScope>;
  notes: string;
}

export function draftOf(g?: SubAdminGrantReply): Draft {
  return {
    userId: g?.userId ?? "",
    patterns: [...(g?.moduleScopes ?? [])],
    tier: g?.dataScope ?? 5,
    deptIds: [...(g?.managedDeptIds ?? [])],
    shopIds: [...(g?.managedShopIds ?? [])],
    overrides: { ...(g?.moduleDataScopes ?? {}) },
    notes: g?.notes ?? "",
  };
}

export function fillFromTemplate(d: Draft, tpl: SubAdminTemplate): Draft {
  return { ...d, patterns: [...tpl.moduleScopes], tier: tpl.dataScope, overrides: {} };
}

/** Removing a pattern also removes its override. */
export function togglePattern(d: Draft, pattern: string): Draft {
  if (!d.patterns.includes(pattern)) return { ...d, patterns: [...d.patterns, pattern] };
  const overrides = { ...d.overrides };
  delete overrides[pattern];
  return { ...d, patterns: d.patterns.filter((p) => p !== pattern), overrides };
}

/** A tier change in an override keeps its managed lists only at tier 2. */
export function setOverrideTier(d: Draft, pattern: string, tier: number): Draft {
  const prev = d.overrides[pattern];
  const next: ModuleDataScope =
    tier === 2
      ? { dataScope: 2, managedDeptIds: prev?.managedDeptIds ?? [], managedShopIds: prev?.managedShopIds ?? [] }
      : { dataScope: tier };
  return { ...d, overrides: { ...d.overrides, [pattern]: next } };
}

export type DraftProblem = "noMember" | "duplicate" | "noModules" | null;

export function draftProblem(d: Draft, creating: boolean, grants: readonly SubAdminGrantReply[]): DraftProblem {
  if (creating && !d.userId) return "noMember";
  if (creating && grants.some((g) => g.userId === d.userId && isActive(g))) return "duplicate";
  if (d.patterns.length === 0) return "noModules";
  return null;
}

/** What a save sends: managed lists only at tier 2, overrides only for chosen patterns. */
export function grantBody(d: Draft, creating: boolean): SubAdminGrantBody {
  const overrides: Record<string, ModuleDataScope> = {};
  for (const [pattern, o] of Object.entries(d.overrides)) {
    if (!d.patterns.includes(pattern)) continue;
    overrides[pattern] =
      o.dataScope === 2
        ? { dataScope: 2, managedDeptIds: o.managedDeptIds ?? [], managedShopIds: o.managedShopIds ?? [] }
        : { dataScope: o.dataScope };
  }
  const notes = d.notes.trim();
  return {
    ...(creating ? { userId: d.userId } : {}),
    moduleScopes: d.patterns,
    dataScope: d.tier,
    managedDeptIds: d.tier === 2 ? d.deptIds : [],
    managedShopIds: d.tier === 2 ? d.shopIds : [],
    ...(Object.keys(overrides).length ? { moduleDataScopes: overrides } : {}),
    ...(notes ? { notes } : {}),
  };
}

export { userDisplay };
