// Seed of the code platform: the demo enterprise's segments, products and
// SKUs, scan domains, batches, serial imports, trace nodes, consumer scans and
// voided codes, on one timeline from the slice's PRNG stream. The second
// seeded enterprise gets its first segment only.
import type { Seeded } from "../../enterprise-state.ts";
import { seedClock } from "../../enterprise-state.ts";
import { DAY, HOUR, MINUTE, SEED_IDS, type SeedContext } from "../../state.ts";
import { type IdSource, randomId } from "../codes/store.ts";
import { type CodePlatform, newPlatform } from "./store.ts";

/** Tokens and ids of seeded records that tests and other families may rely on. */
export interface CodeSeedIndex {
  /** Blank batch: every code printed. */
  blankBatchId: string;
  /** SKU batch: codes assigned to the tea gift box, a part already active. */
  skuBatchId: string;
  /** Spring batch: serial items imported for the water SKU, scanned and traced. */
  springBatchId: string;
  printedToken: string;
  assignedToken: string;
  activeToken: string;
  voidToken: string;
  waterSkuId: string;
}

const PROVINCES: [string, string][] = [
  ["浙江", "杭州"],
  ["上海", "上海"],
  ["广东", "深圳"],
  ["四川", "成都"],
  ["江苏", "南京"],
  ["北京", "北京"],
];
const DEVICES = [
  { os: "iOS 17", browser: "微信", model: "iPhone 15" },
  { os: "Android 14", browser: "微信", model: "Mate 60" },
  { os: "Android 13", browser: "支付宝", model: "Xiaomi 14" },
  { os: "iOS 16", browser: "Safari", model: "iPhone 13" },
];
const CHANNELS = ["wechat", "alipay", "browser"];

export function seedCodePlatform(s: SeedContext, liveNow: () => number): Seeded<CodePlatform, CodeSeedIndex> {
  // Seeded records carry times before the anchor; afterwards the stores run on the simulator clock.
  const clock = seedClock(s, liveNow);
  const { at, random } = clock;
  const { prng } = s;
  // Seeded ids come from the seed's stream; ids made later are random.
  const ids: IdSource = (prefix) => (clock.seeding() ? prng.id(prefix) : randomId(prefix));
  const demo = newPlatform(clock.now, ids);
  const { codes, catalog, domains } = demo;

  at(120 * DAY);
  codes.createSegment("A1", { name: "春季新品线", defaultResolutionType: "item" });
  codes.createSegment("B2", { name: "礼盒线", defaultResolutionType: "sku" });
  at(90 * DAY);
  codes.createSegment("C3", { name: "经销渠道" });
  codes.createSegment("Z9", { name: "停产线", note: "2025 年停产" });
  codes.updateSegment("Z9", { status: "archived" });

  at(100 * DAY);
  const water = catalog.createProduct("启衡山泉水 550ml");
  const waterSku = catalog.createSku(water.id, { skuCode: "WATER-550", skuName: "启衡山泉水 550ml" });
  const tea = catalog.createProduct("启衡绿茶礼盒");
  const teaSku = catalog.createSku(tea.id, { skuCode: "TEA-GIFT-01", skuName: "启衡绿茶礼盒 6 罐装" });
  const nut = catalog.createProduct("启衡每日坚果");
  catalog.createSku(nut.id, { skuCode: "NUT-DAILY-30", skuName: "启衡每日坚果 30 袋" });

  domains.add("scan.brand-demo.example", {});
  const verified = domains.list()[0]!;
  at(95 * DAY);
  domains.verify(verified.id);
  domains.refresh(verified.id);
  at(5 * DAY);
  domains.add("m.brand-demo.example");

  // Spring batch: blank codes, the first 40 imported as serial items of the water SKU.
  at(60 * DAY);
  const spring = codes.issue(
    { segmentPrefix: "A1", count: 400, idempotencyKey: "seed-spring", label: "2026 春季首发", note: "华东首批" },
    random,
  ).batch;
  const springTokens = codes.batchTokens(spring.batchId);
  at(58 * DAY);
  catalog.importRows(
    waterSku.id,
    springTokens.slice(0, 40).map((token, i) => ({
      token,
      serial: `SN-${String(i + 1).padStart(4, "0")}`,
      lot: i < 20 ? "L2026A" : "L2026B",
      mfgDate: i < 20 ? "2026-02-01" : "2026-02-15",
    })),
    false,
  );
  for (let i = 0; i < 6; i++) {
    const token = springTokens[i]!;
    const stages: [string, string, number][] = [
      ["raw_material", "水源地 · 千岛湖一号井", 57 * DAY],
      ["production", "杭州灌装线 3 号", 56 * DAY],
      ["qc", "出厂抽检合格", 55 * DAY + 4 * HOUR],
      ["logistics", "发往上海仓", 53 * DAY],
    ];
    for (const [stage, note, ago] of stages.slice(0, 2 + (i % 3)))
      codes.addTraceNode(token, stage, { note }, s.anchor - ago);
  }

  // SKU batch: bound at issue to the tea gift box.
  at(40 * DAY);
  const gift = codes.issue(
    {
      segmentPrefix: "B2",
      count: 300,
      idempotencyKey: "seed-gift",
      label: "礼盒 Q1",
      resolutionType: "sku",
      ref: teaSku.id,
    },
    random,
  ).batch;
  const giftTokens = codes.batchTokens(gift.batchId);

  // Blank batch waiting for a meaning.
  at(12 * DAY);
  const blank = codes.issue(
    { segmentPrefix: "C3", count: 200, idempotencyKey: "seed-blank", label: "经销备用码" },
    random,
  ).batch;
  const blankTokens = codes.batchTokens(blank.batchId);

  // Consumer scans: a share of the bound codes is activated, some scanned again.
  const scanSome = (tokens: string[], n: number, fromAgo: number) => {
    for (let i = 0; i < n; i++) {
      const [region, city] = prng.pick(PROVINCES);
      const first = s.anchor - fromAgo + Math.floor(prng.next() * (fromAgo - HOUR));
      const scans = prng.int(1, 3);
      for (let k = 0; k < scans; k++) {
        const ts = Math.min(first + k * prng.int(10, 600) * MINUTE, s.anchor - MINUTE);
        clock.set(ts);
        codes.scan(tokens[i]!, {
          ts,
          channel: prng.pick(CHANNELS),
          geo: { country: "中国", region, city, cc: "CN" },
          device: { ...prng.pick(DEVICES) },
        });
      }
    }
  };
  scanSome(springTokens, 25, 50 * DAY);
  scanSome(giftTokens, 120, 35 * DAY);

  at(20 * DAY);
  codes.void(springTokens[38]!, "包装破损,已回收销毁");
  codes.void(springTokens[39]!, "印刷错位");

  clock.done();
  const index: CodeSeedIndex = {
    blankBatchId: blank.batchId,
    skuBatchId: gift.batchId,
    springBatchId: spring.batchId,
    printedToken: blankTokens[0]!,
    assignedToken: springTokens[30]!,
    activeToken: springTokens[0]!,
    voidToken: springTokens[38]!,
    waterSkuId: waterSku.id,
  };

  const north = newPlatform(liveNow);
  north.codes.createSegment("N1", { name: "北辰主线" });
  return { orgs: { [SEED_IDS.demoOrg]: demo, [SEED_IDS.ssoOrg]: north }, index };
}
