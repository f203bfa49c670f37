// The shared product catalogue (products and their default-variant SKUs): the
// serialization and binding pages and the simulator. These endpoints hang
// directly under the API base, outside the product's /quorin space.
import { either, list, optional, record, str, type Shape } from "./shape.ts";

export interface Product {
  id: string;
  title: string;
  productCode: string;
  /** "active"; a deleted product leaves the lists. Other values are shown as they are. */
  status: string;
  createdAt: number;
  updatedAt: number;
}

export interface Sku {
  id: string;
  skuCode: string;
  skuName: string;
  productId: string;
  productName: string;
  createdAt: number;
}

/** GET /products/{id}; the list's entries carry their SKUs too. */
export interface ProductDetail extends Product {
  skus: Sku[];
}

/** GET /products?pageSize=…: one page (entries may carry their SKUs); a missing `data` counts as an empty list. */
export interface ProductPage {
  data?: Product[];
  total: number;
  page: number;
  pageSize: number;
}

/** POST /products, PATCH /products/{id} */
export interface ProductTitle {
  title: string;
}

/** POST /products/{id}/variants/default/skus */
export interface NewSku {
  skuCode: string;
  skuName?: string;
}

export const product: Shape<Product> = record<Product>({
  id: str,
  title: str,
  productCode: str,
  status: str,
});
export const productPage: Shape<ProductPage> = record<ProductPage>({ data: optional(list(product)) });

export const sku: Shape<Sku> = record<Sku>({ id: str, skuCode: str, skuName: str, productName: str });
export const skuList: Shape<Sku[]> = list(sku);
/** The SKU list is a list; a `{ data }` page of it is read too. */
export const skuAnswer: Shape<Sku[] | { data?: Sku[] }> = either(
  skuList,
  record<{ data?: Sku[] }>({ data: optional(skuList) }),
);

export const productDetail: Shape<ProductDetail> = record<ProductDetail>({
  id: str,
  title: str,
  productCode: str,
  status: str,
  skus: skuList,
});
/** A created product: the page goes on with its id. */
export const createdProduct: Shape<Product> = record<Product>({ id: str, title: str });
/** A created SKU: the page selects it by id and shows its name. */
export const createdSku: Shape<Sku> = record<Sku>({ id: str, skuCode: str });
