// Forty days of the demo enterprise's trail from all three sources, so the
// audit page has history before anyone changes anything.
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import type { AuditEntry, AuditSource } from "./store.ts";

const SAMPLES: ReadonlyArray<{
  source: AuditSource;
  action: string;
  resourceType: string;
  before?: Record<string, unknown>;
  after?: Record<string, unknown>;
}> = [
  { source: "enterprise", action: "member.invite", resourceType: "member", after: { roles: ["operator"] } },
  {
    source: "enterprise",
    action: "role.update",
    resourceType: "role",
    before: { dataScope: 3 },
    after: { dataScope: 2 },
  },
  { source: "enterprise", action: "sso.update", resourceType: "sso", after: { isEnabled: true } },
  { source: "enterprise", action: "cloud-account.check", resourceType: "cloud-account" },
  { source: "chatwoot", action: "conversation.assign", resourceType: "conversation", after: { assignee: "客服一组" } },
  { source: "chatwoot", action: "conversation.resolve", resourceType: "conversation", after: { status: "resolved" } },
  { source: "logto", action: "user.sign-in", resourceType: "session", after: { ua: "Mozilla/5.0 (Macintosh)" } },
  { source: "logto", action: "user.password-reset", resourceType: "user" },
];

export function seedAuditEntries(s: SeedContext): Seeded<AuditEntry[], undefined> {
  const actors = [SEED_IDS.admin, SEED_IDS.operator, SEED_IDS.teamlead, null];
  const entries: AuditEntry[] = [];
  for (let i = 0; i < 40; i++) {
    const sample = SAMPLES[s.prng.int(0, SAMPLES.length - 1)]!;
    const actor = s.prng.pick(actors);
    entries.push({
      id: s.prng.id("aud"),
      source: sample.source,
      occurredAt: s.ago(i * DAY + s.prng.int(1, 20) * HOUR),
      actorEmail: actor === null ? null : (s.core.users.get(actor)?.email ?? null),
      actorUserId: actor,
      action: sample.action,
      resourceType: sample.resourceType,
      resourceId: s.prng.id(sample.resourceType.slice(0, 3)),
      ipAddress: actor === null ? null : `10.20.${s.prng.int(0, 9)}.${s.prng.int(2, 250)}`,
      before: sample.before ?? null,
      after: sample.after ?? null,
    });
  }
  // One oversized change the platform cut.
  entries.push({
    ...entries[0]!,
    id: s.prng.id("aud"),
    action: "department.import",
    resourceType: "department",
    occurredAt: s.ago(2 * HOUR),
    before: null,
    after: { _truncated: true },
  });
  return { orgs: { [SEED_IDS.demoOrg]: entries } };
}
