// Trace chain of a code (append-only nodes) and the static, SKU-level origin
// data of a product: the traceability centre, the code detail and the simulator.
import { any, dict, list, optional, record, str, time, type Shape } from "./shape.ts";

/** Stages the platform keeps, in chain order; other stages are shown as they are. */
export type TraceStage = "raw_material" | "production" | "qc" | "logistics" | "retail";

export interface TraceNode {
  id: string;
  token: string;
  stage: TraceStage | string;
  /** `note` is the node's text note; anything else is shown in the generic form. */
  data?: Record<string, unknown>;
  ts: number | string;
}

/** POST /quorin/trace/nodes; `data` only when there is something to keep. */
export interface AddTraceNodeRequest {
  token: string;
  stage: string;
  data?: Record<string, unknown>;
}

/** GET /quorin/trace/skus/{skuId}: field name to value, in the order entered. */
export type SkuStaticTrace = Record<string, unknown>;

export const traceNode: Shape<TraceNode> = record<TraceNode>({
  id: str,
  stage: str,
  data: optional(dict(any)),
  ts: time,
});
export const traceNodeList = list(traceNode);

/** A record of fields, or nothing at all (no origin data entered). */
export const skuStaticTraceAnswer: Shape<SkuStaticTrace | undefined> = optional(dict(any));
