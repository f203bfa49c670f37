// Routing rule sets: the routing page, the gate page (its published set) and
// the simulator. The rule model, its validation and its judging core are in
// ./routing/.
import type { Outcome, Purpose, Rule } from "./routing/model.ts";
import { any, list, num, optional, record, str, type Shape } from "./shape.ts";

export type { Condition, ConditionValue, Outcome, Purpose, Rule, RolloutSplit } from "./routing/model.ts";

export type RulesetStatus = "draft" | "published" | "archived";

export interface Ruleset {
  id: string;
  name: string;
  purpose: Purpose | string;
  rules: Rule[];
  defaultOutcome: Outcome;
  status: RulesetStatus | string;
  version: number;
  publishedVersion?: number;
  updatedAt?: string;
}

/** POST /quorin/routing and PUT /quorin/routing/{id} */
export interface RulesetWrite {
  name: string;
  purpose: string;
  rules: Rule[];
  default: Outcome;
}

export interface SimulationContext {
  dims: Record<string, unknown>;
  bucketKey: string;
}

/** One answer row of POST /quorin/routing/{id}/simulate */
export interface SimulationResult {
  context: SimulationContext;
  matchedRuleId?: string | null;
  outcome: Outcome;
}

const outcome: Shape<Outcome> = record<Outcome>({ kind: optional(str) });

export const ruleset: Shape<Ruleset> = record<Ruleset>({
  id: str,
  name: str,
  purpose: str,
  rules: list(record<Rule>({ id: str, conditions: list(any) as Shape<Rule["conditions"]> })),
  defaultOutcome: optional(outcome) as Shape<Outcome>,
  status: str,
  version: num,
});
export const rulesetList = list(ruleset);
export const simulationResults = list(
  record<SimulationResult>({
    context: record<SimulationContext>({ bucketKey: str }),
    matchedRuleId: optional(str),
    outcome,
  }),
);
