// Platform family used by the shell: product access. The pattern for every
// src/api/<family>.ts: typed records, one function per endpoint, paths through
// `path` (each value URL-encoded), filters through `withQuery`.
import { getJson, path } from "./endpoint";

export interface ProductAccess {
  productId: string;
  authorized: boolean;
  [key: string]: unknown;
}

/** GET /platform/products/{productId}/access */
export function getProductAccess(productId: string, signal?: AbortSignal): Promise<ProductAccess> {
  return getJson<ProductAccess>(path`/platform/products/${productId}/access`, { signal });
}
