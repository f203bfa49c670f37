// Risk events of the risk engine and their disposition.
import { queryOptions } from "@tanstack/react-query";
import { riskEventList, type DisposeRequest, type Disposition, type RiskEvent } from "@contract/risk.ts";
import { getJson, path, postJson } from "./endpoint";
import { familyKeys } from "./query";

export type { DisposeRequest, Disposition, RiskEvent };

/** GET /quorin/risk/events */
export const listRiskEvents = (signal?: AbortSignal) =>
  getJson("/quorin/risk/events", { signal, shape: riskEventList });

/** POST /quorin/risk/events/{id}/dispose; `reason` only when given. */
export const disposeRiskEvent = (id: string, action: Disposition, reason?: string) =>
  postJson<RiskEvent>(path`/quorin/risk/events/${id}/dispose`, {
    action,
    reason: reason || undefined,
  } satisfies DisposeRequest);

export const riskKeys = {
  ...familyKeys("risk"),
  events: () => ["risk", "events"] as const,
};

export const riskQueries = {
  events: () => queryOptions({ queryKey: riskKeys.events(), queryFn: ({ signal }) => listRiskEvents(signal) }),
};
