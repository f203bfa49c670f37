// Seeded directory details of the demo enterprise's members.
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import type { MemberExtra, MembersStore } from "./store.ts";

// Fixed by user name, so the seed does not depend on the order of other records.
const IMPORTED: Record<string, Pick<MemberExtra, "source" | "imPlatform">> = {
  member03: { source: "im", imPlatform: "feishu" },
  member05: { source: "im", imPlatform: "feishu" },
  member06: { source: "im", imPlatform: "dingtalk" },
  // Imported before the platform recorded which directory it came from.
  member07: { source: "im" },
};

const DIRECT: Record<string, string[]> = {
  teamlead: ["shared:team:read"],
  member01: ["quorin:campaign:read"],
};

export function seedMembers(s: SeedContext): MembersStore {
  const extras = new Map<string, MemberExtra>();
  for (const m of s.core.memberships) {
    if (m.enterpriseId !== SEED_IDS.demoOrg) continue;
    const user = s.core.users.get(m.userId);
    if (!user) continue;
    extras.set(user.id, {
      source: "manual",
      ...IMPORTED[user.username],
      disabled: user.username === "member04",
      ...(user.status === "active" ? { lastActiveAt: s.ago(s.prng.int(1, 72) * HOUR) } : {}),
      directScopes: [...(DIRECT[user.username] ?? [])],
    });
  }
  const invitations = s.core.memberships
    .filter((m) => m.enterpriseId === SEED_IDS.demoOrg && s.core.users.get(m.userId)?.status === "pending")
    .map((m) => ({
      id: s.prng.id("inv"),
      userId: m.userId,
      email: s.core.users.get(m.userId)?.email ?? "",
      roleIds: [],
      invitedAt: s.ago(s.prng.int(1, 6) * DAY),
      invitedBy: SEED_IDS.admin,
    }));
  return { extras, invitations, syncRuns: new Map() };
}
