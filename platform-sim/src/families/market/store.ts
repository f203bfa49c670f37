// What an enterprise took from the market: granted skills (and grants
// awaiting approval), added agents, connected connectors, used templates; and
// the skills each member's runtime has loaded (the stand-in runtime learns of
// an install from the desktop once the package passed its digest check).
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";

export interface MarketState {
  granted: Set<string>;
  pendingGrants: Set<string>;
  agents: Set<string>;
  connected: Set<string>;
  templatesUsed: string[];
  /** userId → slugs loaded into that member's runtime. */
  runtimeSkills: Map<string, Set<string>>;
}

export const marketState = enterpriseState<MarketState>("market", {
  empty: () => ({
    granted: new Set(),
    pendingGrants: new Set(),
    agents: new Set(),
    connected: new Set(),
    templatesUsed: [],
    runtimeSkills: new Map(),
  }),
  seed: () => ({ orgs: {} }),
});

export function runtimeSkillsOf(ctx: SimContext, orgId: string, userId: string): Set<string> {
  const state = marketState.of(ctx, orgId);
  let mine = state.runtimeSkills.get(userId);
  if (!mine) state.runtimeSkills.set(userId, (mine = new Set()));
  return mine;
}
