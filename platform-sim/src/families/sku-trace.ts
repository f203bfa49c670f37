// Static, SKU-level origin data (origin, materials, maker, certificates...):
// one record of field name to value per SKU, in the order it was entered.
// Not a family: the trace family serves it at GET /quorin/trace/skus/{skuId}.
import type { SimContext } from "../context.ts";
import { fail } from "../http.ts";
import { SEED_IDS } from "../state.ts";
import { codePlatform } from "./code-platform.ts";
import { orgSlice } from "./org-slice.ts";

export type SkuTraceRecord = Record<string, unknown>;

export const skuTraceSlice = orgSlice<Map<string, SkuTraceRecord>>(
  "sku-trace",
  () => new Map(),
  (_s, ctx) => {
    const { catalog } = codePlatform(ctx, SEED_IDS.demoOrg);
    const bySkuCode = new Map(catalog.listSkus().map((s) => [s.skuCode, s.id]));
    const records = new Map<string, SkuTraceRecord>();
    const water = bySkuCode.get("WATER-550");
    if (water) {
      records.set(water, {
        origin: "浙江杭州 · 千岛湖",
        manufacturer: "启衡饮品(杭州)有限公司",
        factory: "杭州灌装线 3 号",
        brand: "启衡",
        spec: "550ml",
        shelfLife: "12 个月",
        standard: "GB 19298",
        certifications: ["SC 生产许可", "HACCP"],
        qcReport: { lab: "浙江省食品检验所", result: "合格", no: "QC-2026-0211" },
        countryOfOrigin: "中国",
      });
    }
    const tea = bySkuCode.get("TEA-GIFT-01");
    if (tea) {
      records.set(tea, {
        origin: "安徽黄山",
        ingredients: "黄山毛峰",
        manufacturer: "启衡茶业(黄山)有限公司",
        batch: "T2026Q1",
        productionDate: "2026-01-10",
        shelfLife: "18 个月",
        weight: "6 × 50g",
        certification: "有机产品认证",
        packaging: "铁罐 + 纸盒",
      });
    }
    return records;
  },
);

/** The SKU's static trace answer: `{}` when nothing was entered; 404 for an unknown SKU. */
export function skuStaticTrace(ctx: SimContext, orgId: string, skuId: string): SkuTraceRecord {
  if (!codePlatform(ctx, orgId).catalog.getSku(skuId)) fail(404, `SKU ${skuId} 不存在`);
  return { ...(skuTraceSlice.of(ctx, orgId).get(skuId) ?? {}) };
}
