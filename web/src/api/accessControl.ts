// The access gate: templates, the policy, simulation and the IP blocklist.
import { queryOptions } from "@tanstack/react-query";
import {
  blocklist,
  blocklistEntry,
  blocklistStats,
  gateVerdict,
  policyAnswer,
  templates,
  type BlocklistEntry,
  type GatePolicy,
  type GateVerdict,
  type PolicyAnswer,
  type VisitorSignal,
} from "@contract/access-control.ts";
import { callNoContent, getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type { BlocklistEntry, GatePolicy, GateVerdict, PolicyAnswer, VisitorSignal };

/** GET /quorin/access-control/templates */
export const listGateTemplates = (signal?: AbortSignal) =>
  getJson("/quorin/access-control/templates", { signal, shape: templates });

/** GET /quorin/access-control/policy */
export const readGatePolicy = (signal?: AbortSignal) =>
  getJson("/quorin/access-control/policy", { signal, shape: policyAnswer });

/** PUT /quorin/access-control/policy, always as a custom policy (the answer is not used). */
export const saveGatePolicy = (policy: GatePolicy) =>
  putJson<unknown>("/quorin/access-control/policy", { ...policy, template: "custom" });

/** POST /quorin/access-control/simulate */
export const simulateGate = (signal: VisitorSignal) =>
  postJson("/quorin/access-control/simulate", { ...signal }, { shape: gateVerdict });

/** GET /quorin/access-control/blocklist?limit=500 */
export const listBlocklist = (signal?: AbortSignal) =>
  getJson("/quorin/access-control/blocklist?limit=500", { signal, shape: blocklist });

/** GET /quorin/access-control/blocklist/stats */
export const blocklistCount = (signal?: AbortSignal) =>
  getJson("/quorin/access-control/blocklist/stats", { signal, shape: blocklistStats });

/** POST /quorin/access-control/blocklist; the label only when given. */
export const addBlocklistRange = (start: string, label?: string) =>
  postJson(
    "/quorin/access-control/blocklist",
    { start: start.trim(), label: label?.trim() || undefined },
    { shape: blocklistEntry },
  );

/** DELETE /quorin/access-control/blocklist/{id} */
export const removeBlocklistRange = (id: string) =>
  callNoContent("DELETE", path`/quorin/access-control/blocklist/${id}`);

export const gateKeys = {
  ...familyKeys("access-control"),
  policy: () => ["access-control", "policy"] as const,
  blocklist: () => ["access-control", "blocklist"] as const,
  count: () => ["access-control", "blocklist", "count"] as const,
};

export const gateQueries = {
  policy: () => queryOptions({ queryKey: gateKeys.policy(), queryFn: ({ signal }) => readGatePolicy(signal) }),
  blocklist: () => queryOptions({ queryKey: gateKeys.blocklist(), queryFn: ({ signal }) => listBlocklist(signal) }),
  count: () => queryOptions({ queryKey: gateKeys.count(), queryFn: ({ signal }) => blocklistCount(signal) }),
};
