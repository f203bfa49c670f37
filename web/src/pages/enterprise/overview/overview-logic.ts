// What the overview's cards and alerts say for a set of figures. A figure
// whose read failed shows "—" and a neutral card, never an all-clear.
import type { OverviewStats } from "../../../api/admin";
import type { Tone } from "../furniture";

export interface CardState {
  value: number | null;
  tone: Tone;
  hintKey: string;
  badgeKey?: string;
}

export function noRoleCard(s: OverviewStats): CardState {
  if (s.noRoleMembers === null) return { value: null, tone: "neutral", hintKey: "overview.cards.unavailable" };
  return s.noRoleMembers > 0
    ? {
        value: s.noRoleMembers,
        tone: "caution",
        hintKey: "overview.cards.noRole.hintSome",
        badgeKey: "overview.badge.action",
      }
    : { value: 0, tone: "positive", hintKey: "overview.cards.noRole.hintNone" };
}

export function unassignedCard(s: OverviewStats): CardState {
  if (s.unboundShops === null) return { value: null, tone: "neutral", hintKey: "overview.cards.unavailable" };
  return s.unboundShops > 0
    ? {
        value: s.unboundShops,
        tone: "caution",
        hintKey: "overview.cards.unassigned.hintSome",
        badgeKey: "overview.badge.action",
      }
    : { value: 0, tone: "positive", hintKey: "overview.cards.unassigned.hintNone" };
}

export function pendingCard(s: OverviewStats): CardState {
  if (!s.pendingRequestsAvailable) {
    return { value: null, tone: "neutral", hintKey: "overview.cards.pending.hintUnavailable" };
  }
  return s.pendingRequests > 0
    ? {
        value: s.pendingRequests,
        tone: "info",
        hintKey: "overview.cards.pending.hint",
        badgeKey: "overview.badge.pending",
      }
    : { value: 0, tone: "neutral", hintKey: "overview.cards.pending.hint" };
}

export function totalCard(s: OverviewStats): CardState {
  return s.members === null
    ? { value: null, tone: "neutral", hintKey: "overview.cards.unavailable" }
    : { value: s.members, tone: "brand", hintKey: "overview.cards.total.hint" };
}

export type AlertLine = { kind: "noRole" | "unassigned"; count: number };

/** The alert lines, and whether the section may say "all set": only when every figure it rests on was read. */
export function alerts(s: OverviewStats): { lines: AlertLine[]; complete: boolean; tone: Tone } {
  const lines: AlertLine[] = [];
  if (s.noRoleMembers) lines.push({ kind: "noRole", count: s.noRoleMembers });
  if (s.unboundShops) lines.push({ kind: "unassigned", count: s.unboundShops });
  const complete = s.noRoleMembers !== null && s.unboundShops !== null;
  return { lines, complete, tone: lines.length ? "caution" : complete ? "positive" : "neutral" };
}
