// The demo enterprise's channel authorisations and marketplace reports,
// over the code platform's seeded batches.
import type { SimContext } from "../../context.ts";
import { seedClock, type Seeded } from "../../enterprise-state.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { AuditStore } from "./store.ts";

export function seedAudit(s: SeedContext, ctx: SimContext): Seeded<AuditStore, undefined> {
  const { codes } = codePlatform.of(ctx, SEED_IDS.demoOrg);
  const clock = seedClock(s, ctx.now);
  const store = new AuditStore(codes, clock.now, (prefix) => s.prng.id(prefix));
  const index = codePlatform.seedIndex(ctx);
  const gift = codes.batchTokens(index.skuBatchId, 0, 40);
  const spring = codes.batchTokens(index.springBatchId, 12, 10);

  // Gift boxes for the Shanghai distributor, before any of them was scanned:
  // scans elsewhere are cross-region sales.
  clock.at(36 * DAY);
  store.authorize({ tokens: gift.slice(0, 24) }, { region: "上海" });
  // Spring water sold through the WeChat shop only.
  clock.at(51 * DAY);
  store.authorize({ tokens: spring }, { channel: "wechat" });
  // The blank distributor batch is meant for the US marketplace.
  clock.at(11 * DAY);
  store.authorize({ batchId: index.blankBatchId }, { channel: "amazon-us", region: "US" });

  const listings: [number, Record<string, unknown>][] = [
    [30, { marketplace: "amazon-us", asin: "B0CQR7T2LM", seller: "QuickDeal Store", price: "USD 18.99" }],
    [
      34,
      {
        marketplace: "amazon-us",
        asin: "B0CQR7T2LM",
        seller: 'Best "Tea", Deals LLC',
        price: "USD 15.50",
        note: "跟卖页价格低于授权价 40%",
      },
    ],
    [38, { marketplace: "amazon-de", asin: "B0D1XK9QFE", seller: "Handelshaus Ost", price: "EUR 21.00" }],
  ];
  listings.forEach(([i, detail], k) =>
    store.report(gift[i]!, "amazon_hijack_suspect", detail, s.anchor - (9 - k * 3) * DAY - 5 * HOUR),
  );
  clock.done();
  return { orgs: { [SEED_IDS.demoOrg]: store } };
}
