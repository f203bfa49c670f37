// Static, SKU-level origin data (origin, materials, maker, certificates...):
// one record of field name to value per SKU, in the order it was entered.
// The trace family serves it at GET /quorin/trace/skus/{skuId}; a code's
// trace nodes live in its code store.
import type { SkuStaticTrace } from "../../../../contract/trace.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { codePlatform } from "../code-platform/store.ts";
import { seedSkuTrace } from "./seed.ts";

export type SkuTraceRecord = SkuStaticTrace;

export const skuTrace = enterpriseState<Map<string, SkuTraceRecord>>("sku-trace", {
  empty: () => new Map(),
  seed: (_s, ctx) => seedSkuTrace(ctx),
  after: [codePlatform],
});

/** The SKU's static trace answer: `{}` when nothing was entered; 404 for an unknown SKU. */
export function skuStaticTrace(ctx: SimContext, orgId: string, skuId: string): SkuTraceRecord {
  if (!codePlatform.of(ctx, orgId).catalog.getSku(skuId)) fail(404, `SKU ${skuId} 不存在`);
  return { ...(skuTrace.of(ctx, orgId).get(skuId) ?? {}) };
}
