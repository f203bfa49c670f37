// Team members of an enterprise. Who belongs, with which roles, lives in the
// core store (memberships); this family keeps what the directory adds: where a
// member came from, whether the account is switched off, the scopes granted
// directly to the member, and the invitations sent.
import type { Context } from "hono";
import { authOf } from "../../auth.ts";
import type { SimContext } from "../../context.ts";
import { fail } from "../../http.ts";
import type { Membership, User } from "../../state.ts";
import type { ImPlatform } from "../../../../contract/admin/members.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { seedMembers } from "./seed.ts";

export interface MemberExtra {
  source: "im" | "manual";
  imPlatform?: ImPlatform;
  disabled: boolean;
  lastActiveAt?: string;
  /** Scopes granted to the member directly, on top of their roles. */
  directScopes: string[];
}

export interface Invitation {
  id: string;
  userId: string;
  email: string;
  roleIds: string[];
  invitedAt: string;
  invitedBy: string;
}

export interface MembersStore {
  extras: Map<string, MemberExtra>;
  invitations: Invitation[];
  /** Contact syncs run per provider (the first one imports new colleagues). */
  syncRuns: Map<string, number>;
}

export const members = enterpriseState<MembersStore>("admin-members", {
  empty: () => ({ extras: new Map(), invitations: [], syncRuns: new Map() }),
  seed: (s) => ({ orgs: { [SEED_IDS.demoOrg]: seedMembers(s) } }),
});

export function extraOf(ctx: SimContext, orgId: string, userId: string): MemberExtra {
  const store = members.of(ctx, orgId);
  let extra = store.extras.get(userId);
  if (!extra) store.extras.set(userId, (extra = { source: "manual", disabled: false, directScopes: [] }));
  return extra;
}

export interface Member {
  user: User;
  membership: Membership;
}

/** The enterprise's members in directory order. */
export function membersOf(ctx: SimContext, orgId: string): Member[] {
  const out: Member[] = [];
  for (const membership of ctx.store.core.memberships) {
    if (membership.enterpriseId !== orgId) continue;
    const user = ctx.store.core.users.get(membership.userId);
    if (user) out.push({ user, membership });
  }
  return out;
}

export function memberOf(ctx: SimContext, orgId: string, userId: string): Member | undefined {
  return membersOf(ctx, orgId).find((m) => m.user.id === userId);
}

export function requireMember(ctx: SimContext, orgId: string, userId: string): Member {
  const m = memberOf(ctx, orgId, userId);
  if (!m) fail(404, "成员不存在");
  return m;
}

export const isActivated = (m: Member) => m.user.status === "active";

/** The enterprise of an `/enterprises/{eid}/…` path: only the caller's own. */
export function ownEnterprise(c: Context): string {
  const eid = c.req.param("eid");
  const { orgId } = authOf(c);
  if (eid !== orgId) fail(403, "无权访问其他企业的数据");
  return orgId;
}
