// Serialised items of a SKU and the code ↔ serial bulk import (with dry run).
import { requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, readJsonObject, str } from "../../http.ts";
import { codePlatform, platformOf } from "../code-platform/store.ts";
import type { ImportRow } from "../products/store.ts";

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);

  api.get("/quorin/serialization/items", (c) => {
    const skuId = c.req.query("skuId")?.trim();
    if (!skuId) fail(400, "缺少参数 skuId");
    return c.json(platformOf(ctx, c).catalog.itemsOf(skuId));
  });

  // A dry run binds nothing, but it answers for the same right as the import.
  api.post("/quorin/serialization/items/bulk", requireScope("quorin:binding:create"), async (c) => {
    const body = await readJsonObject(c);
    const skuId = str(body, "skuId", { required: true, max: 100 });
    const rows = body.rows;
    if (!Array.isArray(rows)) fail(400, "rows 必须是列表");
    const dryRun = bool(body, "dryRun", false) ?? false;
    return c.json(platformOf(ctx, c).catalog.importRows(skuId, rows as ImportRow[], dryRun));
  });
}
