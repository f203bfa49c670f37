// Pure rules of the members page: figures, search, names, batch invitations,
// department changes and the extra-scopes selection.
import type { EnterpriseRole, MemberRecord } from "../../../api/admin";

export interface MemberFigures {
  total: number;
  activated: number;
  pending: number;
  noRole: number;
}

export function memberFigures(members: readonly MemberRecord[]): MemberFigures {
  const pending = members.filter((m) => !m.activated).length;
  return {
    total: members.length,
    activated: members.length - pending,
    pending,
    noRole: members.filter((m) => m.roleIds.length === 0).length,
  };
}

/** Case-insensitive substring of name, username or primary email. */
export function matchesMember(m: MemberRecord, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  return [m.name, m.username, m.primaryEmail].some((v) => v?.toLowerCase().includes(q));
}

/** Name, else username, else id (else email where the page says so). */
export function displayName(
  m: Pick<MemberRecord, "id" | "name" | "username" | "primaryEmail">,
  withEmail = false,
): string {
  return m.name || m.username || (withEmail ? m.primaryEmail : undefined) || m.id;
}

/** Name → username → email → id (the removal confirmation). */
export function removalName(m: MemberRecord): string {
  return m.name || m.username || m.primaryEmail || m.id;
}

export function avatarInitial(m: MemberRecord): string {
  const source = m.name || m.username || m.primaryEmail || "?";
  return (Array.from(source)[0] ?? "?").toUpperCase();
}

/** The label key of a member's source chip. */
export function sourceKey(m: MemberRecord): string {
  if (m.source !== "im") return "members.source.manual";
  return m.imPlatform ? `members.source.${m.imPlatform}` : "members.source.im";
}

export type MemberStatus = "active" | "disabled" | "pending";

export function memberStatus(m: MemberRecord): MemberStatus {
  if (!m.activated) return "pending";
  return m.disabled ? "disabled" : "active";
}

/** Chips to show and how many more there are. */
export function capped<T>(items: readonly T[], max: number): { shown: T[]; more: number } {
  return { shown: items.slice(0, max), more: Math.max(0, items.length - max) };
}

/** The role chips of a member: its enterprise roles by label (keys the list does not know get none). */
export function roleChips(m: MemberRecord, roles: readonly EnterpriseRole[]): string[] {
  return m.roleIds.flatMap((id) => {
    const r = roles.find((x) => x.id === id);
    return r ? [r.label || r.name || r.id] : [];
  });
}

/** Who a batch invitation goes to: the ticked members with an address; the rest are skipped. */
export function batchTargets(ticked: readonly MemberRecord[]) {
  const targets = ticked.filter((m) => !!m.primaryEmail?.trim());
  return { targets, skipped: ticked.length - targets.length };
}

/** The department changes that bring a member from `current` to `wanted`. */
export function departmentChanges(current: readonly string[], wanted: readonly string[]) {
  return {
    added: wanted.filter((id) => !current.includes(id)),
    removed: current.filter((id) => !wanted.includes(id)),
  };
}

/** The union of the scopes of the enterprise roles the member holds. */
export function roleScopesOf(m: MemberRecord, roles: readonly EnterpriseRole[]): string[] {
  const out = new Set<string>();
  for (const r of roles) if (m.roleIds.includes(r.id)) for (const s of r.scopes) out.add(s);
  return [...out];
}

/** The editable extra scopes: the stored ones less what the roles already grant (never sent back). */
export function editableExtras(stored: readonly string[], roleScopes: readonly string[]): string[] {
  const fromRoles = new Set(roleScopes);
  return stored.filter((s) => !fromRoles.has(s));
}

/** An invitation address must at least contain an at sign. */
export function validEmail(email: string): boolean {
  return email.trim().includes("@");
}
