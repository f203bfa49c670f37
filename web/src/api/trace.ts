// Trace chain of a code (the SKU-level origin record is in skuTrace.ts).
import { queryOptions } from "@tanstack/react-query";
import { traceNodeList, type AddTraceNodeRequest, type TraceNode, type TraceStage } from "@contract/trace.ts";
import { familyKeys } from "./query";
import { getJson, path, postJson } from "./endpoint";
import { getSkuStaticTrace } from "./skuTrace";

export type { AddTraceNodeRequest, TraceNode, TraceStage };

/** GET /quorin/trace/tokens/{token} */
export const listTraceNodes = (token: string, signal?: AbortSignal) =>
  getJson(path`/quorin/trace/tokens/${token}`, { signal, shape: traceNodeList });

/** POST /quorin/trace/nodes; `data` only when given. */
export const addTraceNode = (token: string, stage: string, data?: Record<string, unknown>) =>
  postJson<TraceNode>("/quorin/trace/nodes", { token, stage, data } satisfies AddTraceNodeRequest);

export const traceKeys = {
  ...familyKeys("trace"),
  chain: (token: string) => ["trace", "chain", token] as const,
  sku: (skuId: string) => ["trace", "sku", skuId] as const,
};

export const traceQueries = {
  chain: (token: string) =>
    queryOptions({ queryKey: traceKeys.chain(token), queryFn: ({ signal }) => listTraceNodes(token, signal) }),
  sku: (skuId: string) =>
    queryOptions({ queryKey: traceKeys.sku(skuId), queryFn: ({ signal }) => getSkuStaticTrace(skuId, signal) }),
};
