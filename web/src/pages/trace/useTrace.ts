// Queries and actions of the traceability centre.
import { useQuery } from "@tanstack/react-query";
import { addTraceNode, traceKeys, traceQueries } from "@/api/trace";
import { stageDisplay, useAction } from "@/kit";
import { skuTraceRows } from "./trace-logic";

/** Nodes of the code whose chain is asked for; nothing before the first ask. */
export function useTraceChain(token: string | null) {
  return useQuery({ ...traceQueries.chain(token ?? ""), enabled: token !== null });
}

/** The SKU table's rows; nothing before the first ask. */
export function useSkuTrace(skuId: string | null) {
  return useQuery({ ...traceQueries.sku(skuId ?? ""), enabled: skuId !== null, select: skuTraceRows });
}

export interface NewNode {
  token: string;
  stage: string;
  note: string;
}

/** Appends a node (nodes are never edited or removed); the chain of its code is read again. */
export function useAddNode(onDone: (node: NewNode) => void) {
  return useAction({
    run: ({ token, stage, note }: NewNode) => addTraceNode(token, stage, note ? { note } : undefined),
    invalidates: (_r, v) => [traceKeys.chain(v.token)],
    success: (_r, v) => `已录入${stageDisplay(v.stage).label}节点`,
    onSuccess: (_r, v) => onDone(v),
  });
}
