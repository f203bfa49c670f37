// The demo enterprise's SKU origin records, keyed by the seeded SKUs.
import type { SimContext } from "../../context.ts";
import type { Seeded } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import type { SkuTraceRecord } from "./store.ts";

export function seedSkuTrace(ctx: SimContext): Seeded<Map<string, SkuTraceRecord>, undefined> {
  const { catalog } = codePlatform.of(ctx, SEED_IDS.demoOrg);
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
  return { orgs: { [SEED_IDS.demoOrg]: records } };
}
