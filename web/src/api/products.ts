// The shared product catalogue: products and SKUs, under the catalogue base
// (outside the product's /quorin namespace).
import { queryOptions } from "@tanstack/react-query";
import {
  createdProduct,
  createdSku,
  product,
  productDetail,
  productPage,
  skuAnswer,
  type NewSku,
  type Product,
  type ProductDetail,
  type ProductPage,
  type ProductTitle,
  type Sku,
} from "@contract/products.ts";
import { familyKeys } from "./query";
import { callNoContent, catalogUrl, getJson, patchJson, path, postJson } from "./endpoint";

export type { NewSku, Product, ProductDetail, ProductPage, ProductTitle, Sku };

/** GET /products?pageSize=200: the list is the answer's `data` (empty when absent). */
export async function listProducts(signal?: AbortSignal): Promise<Product[]> {
  const answer = await getJson(catalogUrl("/products?pageSize=200"), { signal, shape: productPage });
  return answer.data ?? [];
}

/** GET /products/{id} */
export const getProduct = (id: string, signal?: AbortSignal) =>
  getJson(catalogUrl(path`/products/${id}`), { signal, shape: productDetail });

/** GET /products/skus (a list, or `{ data }`). */
export async function listSkus(signal?: AbortSignal): Promise<Sku[]> {
  const answer = await getJson(catalogUrl("/products/skus"), { signal, shape: skuAnswer });
  return Array.isArray(answer) ? answer : (answer.data ?? []);
}

/** POST /products */
export const createProduct = (title: string) =>
  postJson(catalogUrl("/products"), { title } satisfies ProductTitle, { shape: createdProduct });

/** POST /products/{id}/variants/default/skus */
export const createDefaultSku = (productId: string, sku: NewSku & { skuName: string }) =>
  postJson(catalogUrl(path`/products/${productId}/variants/default/skus`), { ...sku } satisfies NewSku, {
    shape: createdSku,
  });

/** PATCH /products/{id} */
export const renameProduct = (id: string, title: string) =>
  patchJson(catalogUrl(path`/products/${id}`), { title } satisfies ProductTitle, { shape: product });

/** DELETE /products/{id}: no body expected. */
export const deleteProduct = (id: string) => callNoContent("DELETE", catalogUrl(path`/products/${id}`));

/** Display name of a SKU: "{skuName or productName}({skuCode})". */
export function skuLabel(sku: Sku): string {
  return `${sku.skuName || sku.productName || ""}(${sku.skuCode})`;
}

export const productKeys = {
  ...familyKeys("products"),
  list: () => ["products", "list"] as const,
  detail: (id: string) => ["products", "detail", id] as const,
  skus: () => ["products", "skus"] as const,
};

export const productQueries = {
  list: () => queryOptions({ queryKey: productKeys.list(), queryFn: ({ signal }) => listProducts(signal) }),
  detail: (id: string) =>
    queryOptions({ queryKey: productKeys.detail(id), queryFn: ({ signal }) => getProduct(id, signal) }),
  skus: () => queryOptions({ queryKey: productKeys.skus(), queryFn: ({ signal }) => listSkus(signal) }),
};
