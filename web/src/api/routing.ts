// Routing rule sets: the routing page (and the gate page's published set).
import { queryOptions } from "@tanstack/react-query";
import {
  ruleset,
  rulesetList,
  simulationResults,
  type Ruleset,
  type RulesetWrite,
  type SimulationContext,
  type SimulationResult,
} from "@contract/routing.ts";
import { list, optional, record, str } from "@contract/shape.ts";
import { getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type { Ruleset, RulesetWrite, SimulationContext, SimulationResult };

/** GET /quorin/routing */
export const listRulesets = (signal?: AbortSignal) => getJson("/quorin/routing", { signal, shape: rulesetList });

/** POST /quorin/routing */
export const createRuleset = (w: RulesetWrite) => postJson("/quorin/routing", { ...w }, { shape: ruleset });

/** PUT /quorin/routing/{id} */
export const updateRuleset = (id: string, w: RulesetWrite) =>
  putJson(path`/quorin/routing/${id}`, { ...w }, { shape: ruleset });

/** POST /quorin/routing/{id}/simulate */
export const simulateRuleset = (id: string, contexts: SimulationContext[]) =>
  postJson(path`/quorin/routing/${id}/simulate`, { contexts }, { shape: simulationResults });

/** POST /quorin/routing/{id}/publish */
export const publishRuleset = (id: string) => postJson(path`/quorin/routing/${id}/publish`, {}, { shape: ruleset });

/** POST /quorin/routing/{id}/archive (the answer is not used) */
export const archiveRuleset = (id: string) => postJson<unknown>(path`/quorin/routing/${id}/archive`);

export const routingKeys = { ...familyKeys("routing"), list: () => ["routing", "list"] as const };

export const routingQueries = {
  list: () => queryOptions({ queryKey: routingKeys.list(), queryFn: ({ signal }) => listRulesets(signal) }),
};

/** A campaign as an outcome choice. */
export interface CampaignChoice {
  id: string;
  name?: string;
}

const campaignChoices = list(record<CampaignChoice>({ id: str, name: optional(str) }));

/** GET /quorin/campaigns: only the choices for a campaign outcome. */
export const listCampaignChoices = (signal?: AbortSignal) =>
  getJson("/quorin/campaigns", { signal, shape: campaignChoices });

export const campaignChoiceQuery = () =>
  queryOptions({ queryKey: ["campaigns", "choices"] as const, queryFn: ({ signal }) => listCampaignChoices(signal) });
