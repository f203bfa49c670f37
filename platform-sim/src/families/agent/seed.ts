// The assistant starts with an empty queue: every item in it was proposed by
// the agent at run time. The seed adds one member who may talk to the agent
// (quorin:agent:act) but not decide its writes, so the read-only queue has
// someone to show it to.
import type { Seeded } from "../../enterprise-state.ts";
import { PRODUCT_READ_SCOPE } from "../../scopes.ts";
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import type { AgentState } from "./store.ts";

export const AGENT_VIEWER = { id: "usr_agentop01", username: "agentop" } as const;

export function seedAgent(s: SeedContext): Seeded<AgentState, undefined> {
  const { core } = s;
  const admin = core.users.get(SEED_IDS.admin);
  if (admin && !core.users.has(AGENT_VIEWER.id)) {
    core.users.set(AGENT_VIEWER.id, {
      id: AGENT_VIEWER.id,
      username: AGENT_VIEWER.username,
      displayName: "陈安",
      email: "chen.an@demo.example",
      phone: null,
      avatarUrl: null,
      status: "active",
      password: admin.password,
      createdAt: s.ago(60 * DAY),
    });
    core.memberships.push({
      userId: AGENT_VIEWER.id,
      enterpriseId: SEED_IDS.demoOrg,
      roles: ["operator"],
      scopes: [PRODUCT_READ_SCOPE, "quorin:agent:act", "quorin:code:read"],
      products: ["quorin"],
      joinedAt: s.ago(60 * DAY),
    });
  }
  return { orgs: { [SEED_IDS.demoOrg]: { approvals: [], conversations: new Map() } } };
}
