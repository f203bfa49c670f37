// The shared product catalogue: products and their default-variant SKUs. These
// routes hang directly under the API base, outside the product's /quorin space.
import { PRODUCT_TITLE_MAX_CHARS } from "../../../../contract/limits.ts";
import type { ProductPage } from "../../../../contract/products.ts";
import { requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { queryInt, readJsonObject, str } from "../../http.ts";
import { codePlatform, platformOf } from "../code-platform/store.ts";

/** Binding staff create products on the spot; catalogue managers do everything. */
const WRITE = ["quorin:code:manage", "quorin:binding:create"];

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  const C = (c: Parameters<typeof platformOf>[1]) => platformOf(ctx, c).catalog;

  api.get("/products", (c) => {
    const pageSize = queryInt(c, "pageSize", 50, 1, 500);
    const page = queryInt(c, "page", 1, 1, 100_000);
    const all = C(c).listProducts();
    return c.json({
      data: all.slice((page - 1) * pageSize, page * pageSize),
      total: all.length,
      page,
      pageSize,
    } satisfies ProductPage);
  });

  // Registered before /products/:id so "skus" is not read as an id.
  api.get("/products/skus", (c) => c.json(C(c).listSkus()));

  api.get("/products/:id", (c) => c.json(C(c).productDetail(c.req.param("id"))));

  api.post("/products", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    return c.json(C(c).createProduct(str(body, "title", { required: true, max: PRODUCT_TITLE_MAX_CHARS })), 201);
  });

  api.post("/products/:id/variants/default/skus", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    const sku = C(c).createSku(c.req.param("id"), {
      skuCode: str(body, "skuCode", { required: true, max: 64 }),
      skuName: str(body, "skuName", { max: 200 }),
    });
    return c.json(sku, 201);
  });

  api.patch("/products/:id", requireScope("quorin:code:manage"), async (c) => {
    const body = await readJsonObject(c);
    return c.json(
      C(c).renameProduct(c.req.param("id"), str(body, "title", { required: true, max: PRODUCT_TITLE_MAX_CHARS })),
    );
  });

  api.delete("/products/:id", requireScope("quorin:code:manage"), (c) => {
    C(c).deleteProduct(c.req.param("id"));
    return c.body(null, 204);
  });
}
