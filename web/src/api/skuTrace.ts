// Static, SKU-level origin data of a product (field name to value).
import { skuStaticTraceAnswer, type SkuStaticTrace } from "@contract/trace.ts";
import { getJson, path } from "./endpoint";

export type { SkuStaticTrace };

/** GET /quorin/trace/skus/{skuId}: the SKU's origin record, or nothing. */
export async function getSkuStaticTrace(skuId: string, signal?: AbortSignal): Promise<SkuStaticTrace | null> {
  return (await getJson(path`/quorin/trace/skus/${skuId}`, { signal, shape: skuStaticTraceAnswer })) ?? null;
}
