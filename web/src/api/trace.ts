// Trace chain of a code (the SKU-level origin record is in skuTrace.ts).
import { queryOptions } from "@tanstack/react-query";
import { familyKeys } from "./query";
import { getJson, path, postJson } from "./endpoint";

export interface TraceNode {
  id: string;
  stage: string;
  data?: Record<string, unknown>;
  ts: number | string;
}

/** GET /quorin/trace/tokens/{token} */
export const listTraceNodes = (token: string, signal?: AbortSignal) =>
  getJson<TraceNode[]>(path`/quorin/trace/tokens/${token}`, { signal });

/** POST /quorin/trace/nodes; `data` only when given. */
export const addTraceNode = (token: string, stage: string, data?: Record<string, unknown>) =>
  postJson<TraceNode>("/quorin/trace/nodes", { token, stage, data });

export const traceKeys = {
  ...familyKeys("trace"),
  chain: (token: string) => ["trace", "chain", token] as const,
};

export const traceQueries = {
  chain: (token: string) =>
    queryOptions({ queryKey: traceKeys.chain(token), queryFn: ({ signal }) => listTraceNodes(token, signal) }),
};
