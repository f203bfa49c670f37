// Static, SKU-level origin data of a product (field name to value).
import { getJson, path } from "./endpoint";

export type SkuStaticTrace = Record<string, unknown>;

/** GET /quorin/trace/skus/{skuId}: the SKU's origin record, or nothing. */
export async function getSkuStaticTrace(skuId: string, signal?: AbortSignal): Promise<SkuStaticTrace | null> {
  const answer = await getJson<unknown>(path`/quorin/trace/skus/${skuId}`, { signal });
  return answer && typeof answer === "object" && !Array.isArray(answer) ? (answer as SkuStaticTrace) : null;
}
