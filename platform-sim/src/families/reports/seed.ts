// Seed of the reports' records for the demo enterprise (profiles, campaigns,
// receipts, redemptions, ad conversions, registrations, segments), plus a hook that adds cross-border repeat scans to the code
// platform's seeded codes, and the scan history the test router adds.
//
// Everything here is derived from the slice's own PRNG stream, so the seed
// stays deterministic and does not shift other families' data.
import type { SimContext } from "../../context.ts";
import type { Seeded } from "../../enterprise-state.ts";
import type { Prng } from "../../prng.ts";
import { DAY, HOUR, MINUTE, SEED_IDS, type SeedContext } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import type { CodeStore, ResolutionType } from "../codes/store.ts";
import { emptyDomains, type CampaignFact, type ReportDomains } from "./store.ts";

/** Places outside mainland China where the demo's exported goods are scanned. */
export const ABROAD: ReadonlyArray<{
  cc: string;
  country: string;
  region: string;
  regionCode: string;
  city: string;
  lat: number;
  lon: number;
  weight: number;
}> = [
  {
    cc: "US",
    country: "United States",
    region: "California",
    regionCode: "US-CA",
    city: "Los Angeles",
    lat: 34.05,
    lon: -118.24,
    weight: 9,
  },
  {
    cc: "US",
    country: "United States",
    region: "California",
    regionCode: "US-CA",
    city: "San Francisco",
    lat: 37.77,
    lon: -122.42,
    weight: 5,
  },
  {
    cc: "US",
    country: "United States",
    region: "New York",
    regionCode: "US-NY",
    city: "New York",
    lat: 40.71,
    lon: -74.01,
    weight: 7,
  },
  {
    cc: "US",
    country: "United States",
    region: "Texas",
    regionCode: "US-TX",
    city: "Houston",
    lat: 29.76,
    lon: -95.37,
    weight: 4,
  },
  {
    cc: "US",
    country: "United States",
    region: "Washington",
    regionCode: "US-WA",
    city: "Seattle",
    lat: 47.61,
    lon: -122.33,
    weight: 3,
  },
  {
    cc: "US",
    country: "United States",
    region: "Florida",
    regionCode: "US-FL",
    city: "Miami",
    lat: 25.76,
    lon: -80.19,
    weight: 2,
  },
  {
    cc: "JP",
    country: "Japan",
    region: "Tokyo",
    regionCode: "JP-13",
    city: "Tokyo",
    lat: 35.68,
    lon: 139.69,
    weight: 5,
  },
  {
    cc: "KR",
    country: "Korea",
    region: "Seoul",
    regionCode: "KR-11",
    city: "Seoul",
    lat: 37.57,
    lon: 126.98,
    weight: 3,
  },
  {
    cc: "SG",
    country: "Singapore",
    region: "Singapore",
    regionCode: "SG-01",
    city: "Singapore",
    lat: 1.35,
    lon: 103.82,
    weight: 3,
  },
  {
    cc: "DE",
    country: "Germany",
    region: "Berlin",
    regionCode: "DE-BE",
    city: "Berlin",
    lat: 52.52,
    lon: 13.4,
    weight: 3,
  },
  {
    cc: "GB",
    country: "United Kingdom",
    region: "England",
    regionCode: "GB-ENG",
    city: "London",
    lat: 51.51,
    lon: -0.13,
    weight: 3,
  },
  {
    cc: "FR",
    country: "France",
    region: "Île-de-France",
    regionCode: "FR-IDF",
    city: "Paris",
    lat: 48.86,
    lon: 2.35,
    weight: 2,
  },
  {
    cc: "AU",
    country: "Australia",
    region: "New South Wales",
    regionCode: "AU-NSW",
    city: "Sydney",
    lat: -33.87,
    lon: 151.21,
    weight: 2,
  },
  {
    cc: "CA",
    country: "Canada",
    region: "Ontario",
    regionCode: "CA-ON",
    city: "Toronto",
    lat: 43.65,
    lon: -79.38,
    weight: 2,
  },
  {
    cc: "VN",
    country: "Vietnam",
    region: "Ho Chi Minh City",
    regionCode: "VN-SG",
    city: "Ho Chi Minh City",
    lat: 10.82,
    lon: 106.63,
    weight: 1,
  },
  {
    cc: "RU",
    country: "Russia",
    region: "Moscow",
    regionCode: "RU-MOW",
    city: "Moscow",
    lat: 55.76,
    lon: 37.62,
    weight: 1,
  },
];

/** Mainland places for history scans (the code platform's own seed uses these provinces too). */
const MAINLAND: ReadonlyArray<{ region: string; city: string }> = [
  { region: "浙江", city: "杭州" },
  { region: "上海", city: "上海" },
  { region: "广东", city: "深圳" },
  { region: "广东", city: "广州" },
  { region: "四川", city: "成都" },
  { region: "江苏", city: "南京" },
  { region: "北京", city: "北京" },
  { region: "湖北", city: "武汉" },
];

const ABROAD_CHANNELS = ["amazon", "amazon", "tiktok", "dtc_store", "qr", "short_link"];
const DEVICES = [
  { os: "iOS 17", browser: "Safari", model: "iPhone 15" },
  { os: "Android 14", browser: "Chrome", model: "Pixel 8" },
  { os: "iOS 16", browser: "Safari", model: "iPhone 13" },
];

function pickWeighted<T extends { weight: number }>(prng: Prng, items: readonly T[]): T {
  const total = items.reduce((n, i) => n + i.weight, 0);
  let r = prng.next() * total;
  for (const item of items) {
    r -= item.weight;
    if (r < 0) return item;
  }
  return items[items.length - 1]!;
}

function abroadGeo(place: (typeof ABROAD)[number]) {
  const { cc, country, region, regionCode, city, lat, lon } = place;
  return { cc, country, region, regionCode, city, lat, lon };
}

/**
 * Hook into the code platform's seed: repeat scans of already active seeded
 * codes from abroad (cross-border resale), a few impossible-travel pairs (the
 * channel alerts of the dashboard) and a few scans in the last hour. Only
 * active codes are scanned, so no code changes its status.
 */
export function addCrossBorderScans(codes: CodeStore, prng: Prng, anchor: number): void {
  const candidates = [...codes.scannedCodes()].filter((c) => c.status === "active");
  let pairs = 0;
  for (const code of candidates) {
    const first = Math.min(...code.scans.map((s) => s.ts));
    const span = anchor - MINUTE - first;
    if (span < HOUR) continue;
    const repeats = prng.int(0, 3);
    for (let k = 0; k < repeats; k++) {
      const ts = first + HOUR + Math.floor(prng.next() * (span - HOUR));
      const place = pickWeighted(prng, ABROAD);
      codes.scan(code.token, {
        ts,
        channel: prng.pick(ABROAD_CHANNELS),
        geo: abroadGeo(place),
        device: { ...prng.pick(DEVICES) },
      });
      // Now and then the same code turns up elsewhere minutes later: diversion.
      if (pairs < 18 && prng.chance(0.12)) {
        pairs++;
        const other = pickWeighted(
          prng,
          ABROAD.filter((p) => p.cc !== place.cc),
        );
        codes.scan(code.token, {
          ts: Math.min(ts + prng.int(2, 20) * MINUTE, anchor - MINUTE),
          channel: "amazon",
          geo: abroadGeo(other),
        });
      }
    }
  }
  // A live pulse: a handful of scans in the last hour.
  for (let i = 0; i < 5 && candidates.length; i++) {
    const code = candidates[prng.int(0, candidates.length - 1)]!;
    const place = pickWeighted(prng, ABROAD);
    codes.scan(code.token, {
      ts: anchor - prng.int(2, 55) * MINUTE,
      channel: prng.pick(ABROAD_CHANNELS),
      geo: abroadGeo(place),
    });
  }
}

/**
 * Adds `days` days of scan history to an enterprise: one bound batch, scanned
 * about `perDay` times a day, first scans mostly in mainland China and repeats
 * abroad. Used by benchmarks and demos (the test router's /reports/history);
 * the batch is issued now, so its scans predate its issue time.
 */
export function addScanHistory(
  codes: CodeStore,
  prng: Prng,
  opts: { now: number; days: number; perDay: number; idempotencyKey: string; ref?: string },
): { batchId: string; scans: number } {
  const codeCount = Math.max(50, Math.min(20_000, Math.ceil((opts.days * opts.perDay) / 6)));
  const random = (size: number) => {
    const out = new Uint8Array(size);
    for (let i = 0; i < size; i++) out[i] = Math.floor(prng.next() * 256);
    return out;
  };
  const resolutionType: ResolutionType = "sku";
  const { batch } = codes.issue(
    {
      segmentPrefix: "C3",
      count: codeCount,
      idempotencyKey: opts.idempotencyKey,
      label: "扫码历史(演示)",
      resolutionType,
      ref: opts.ref ?? "sku_history",
    },
    random,
  );
  const tokens = codes.batchTokens(batch.batchId);
  const seen = new Set<string>();
  let scans = 0;
  for (let d = opts.days; d >= 0; d--) {
    const dayStart = opts.now - d * DAY;
    // Gentle growth over the year plus a weekly rhythm.
    const weekday = new Date(dayStart).getDay();
    const level =
      opts.perDay * (0.55 + 0.45 * (1 - d / Math.max(1, opts.days))) * (weekday === 0 || weekday === 6 ? 1.25 : 1);
    const n = Math.max(0, Math.round(level * (0.8 + 0.4 * prng.next())));
    for (let i = 0; i < n; i++) {
      const ts = Math.min(dayStart + Math.floor(prng.next() * DAY), opts.now - MINUTE);
      const token = tokens[prng.int(0, tokens.length - 1)]!;
      const firstTime = !seen.has(token);
      seen.add(token);
      if (firstTime || prng.chance(0.5)) {
        const place = prng.pick(MAINLAND);
        codes.scan(token, {
          ts,
          channel: prng.pick(["wechat", "wechat", "alipay", "qr", "offline"]),
          geo: { country: "中国", cc: "CN", ...place },
        });
      } else {
        codes.scan(token, { ts, channel: prng.pick(ABROAD_CHANNELS), geo: abroadGeo(pickWeighted(prng, ABROAD)) });
      }
      scans++;
    }
  }
  return { batchId: batch.batchId, scans };
}

// ---------------------------------------------------------------------------

const CAMPAIGNS: Array<[string, CampaignFact["status"], number]> = [
  ["春季新品扫码有礼", "ended", 110],
  ["礼盒复购第二件半价", "active", 45],
  ["海外经销扫码验真", "active", 30],
  ["会员积分翻倍周", "ended", 70],
  ["夏日扫码赢好礼", "draft", 3],
];

export function seedReportDomains(s: SeedContext, ctx: SimContext): Seeded<ReportDomains, undefined> {
  const { prng, anchor } = s;
  const demo = emptyDomains();

  // Profiles grow with the scans: fewer a year ago, more lately.
  for (let d = 365; d >= 0; d--) {
    const n = Math.round((1 + 5 * (1 - d / 365)) * (0.6 + 0.8 * prng.next()));
    for (let i = 0; i < n; i++) {
      demo.profiles.push({
        id: prng.id("prf"),
        createdAt: anchor - d * DAY - Math.floor(prng.next() * DAY),
        source: prng.pick(["scan", "scan", "scan", "receipt", "warranty"] as const),
      });
    }
    for (let i = prng.int(0, 3); i > 0; i--)
      demo.receipts.push({
        ts: anchor - d * DAY - prng.int(0, 23) * HOUR,
        status: prng.pick(["approved", "approved", "pending", "rejected"]),
      });
    for (let i = prng.int(0, 2); i > 0; i--)
      demo.redemptions.push({
        ts: anchor - d * DAY - prng.int(0, 23) * HOUR,
        status: prng.pick(["redeemed", "redeemed", "pending"]),
      });
    for (let i = prng.int(2, 9); i > 0; i--) {
      demo.conversions.push({
        ts: anchor - d * DAY - prng.int(0, 23) * HOUR,
        // The match rate improves over the year as identifiers get richer.
        status: prng.chance(0.35 + 0.2 * (1 - d / 365)) ? "matched" : "unmatched",
        platform: prng.pick(["meta", "tiktok", "google"] as const),
      });
    }
    if (prng.chance(0.4)) demo.registrations.push(anchor - d * DAY - prng.int(0, 23) * HOUR);
    if (prng.chance(0.05)) demo.segments.push(anchor - d * DAY - prng.int(0, 23) * HOUR);
  }
  // Something for the live pulse.
  for (let i = 0; i < 3; i++) demo.receipts.push({ ts: anchor - prng.int(3, 50) * MINUTE, status: "pending" });
  demo.conversions.push({ ts: anchor - 20 * MINUTE, status: "matched", platform: "meta" });
  demo.campaigns = CAMPAIGNS.map(([name, status, ago]) => ({
    id: prng.id("cmp"),
    name,
    status,
    createdAt: anchor - ago * DAY,
  }));

  const demoCodes = codePlatform.of(ctx, SEED_IDS.demoOrg).codes;
  addCrossBorderScans(demoCodes, prng, anchor);
  // Someone still scans a withdrawn code: the invalid verdicts. The seed
  // index's own void code is left as it is.
  const voidToken = codePlatform.seedIndex(ctx).voidToken;
  const withdrawn = demoCodes
    .listCodes({ status: "void", limit: 10 })
    .find((c) => c.token !== voidToken && c.voidedAt !== undefined);
  if (withdrawn) {
    for (let i = 0; i < 3; i++) {
      const ts = withdrawn.voidedAt! + (i + 1) * prng.int(1, 5) * DAY;
      if (ts < anchor)
        demoCodes.scan(withdrawn.token, {
          ts,
          channel: "offline",
          geo: { country: "中国", cc: "CN", region: "上海", city: "上海" },
        });
    }
  }

  return { orgs: { [SEED_IDS.demoOrg]: demo } };
}
