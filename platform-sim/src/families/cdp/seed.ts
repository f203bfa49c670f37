// Seed of the demo enterprise's customer data: one profile per consumer behind
// the code platform's seeded scans (a profile's codes are the codes it really
// scanned), a few merged duplicates, tags with RFM scores computed from those
// scans, weak intents, and audience segments.
import type { SegmentRules } from "../../../../contract/audience-segments.ts";
import type { SimContext } from "../../context.ts";
import type { Seeded } from "../../enterprise-state.ts";
import { seedClock } from "../../enterprise-state.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { CdpStore, type ProfileRecord } from "./store.ts";

const NAMES = ["amy", "bo", "chen", "dan", "eve", "fang", "gao", "hui", "ivy", "jun", "kai", "lei", "mei", "ning"];
const SKUS = ["WATER-550", "TEA-GIFT-01", "NUT-DAILY-30"];

export function seedCdp(s: SeedContext, ctx: SimContext): Seeded<CdpStore, undefined> {
  const clock = seedClock(s, ctx.now);
  const { prng } = s;
  const store = new CdpStore(clock.now, (prefix) => (clock.seeding() ? prng.id(prefix) : ctx.store.nextId(prefix)));
  const { codes } = codePlatform.of(ctx, SEED_IDS.demoOrg);

  // Consumers: the scanned codes dealt out, one to four codes each.
  const scanned = [...codes.scannedCodes()].sort((a, b) => (a.token < b.token ? -1 : 1));
  let i = 0;
  let n = 0;
  while (i < scanned.length) {
    const take = scanned.slice(i, i + prng.int(1, 4));
    i += take.length;
    const scans = take.flatMap((c) => c.scans);
    const times = scans.map((x) => x.ts);
    const first = Math.min(...times);
    const last = Math.max(...times);
    const geo = (scans[0]?.geo ?? {}) as Record<string, unknown>;
    const name = `${NAMES[n % NAMES.length]}${Math.floor(n / NAMES.length) || ""}`;
    const keys: Record<string, string> = {};
    const kind = n % 7;
    if (kind !== 5 && kind !== 6) keys.email = kind === 3 ? `${name}@bounce.example` : `${name}@example.com`;
    if (kind === 0 || kind === 2 || kind === 4) keys.phone = `+86139${String(10000000 + n * 7919).slice(-8)}`;
    if (kind === 5) keys.wechat = `wx_${name}`;
    const spend = prng.int(0, 30) * 50;
    const items = prng.int(1, 6);
    const p: ProfileRecord = {
      id: prng.id("prf"),
      keys,
      attrs: {
        riskTags: n % 11 === 4 ? ["multi_device"] : [],
        consent: n % 5 === 1 ? { ad_signals: false } : n % 5 === 2 ? {} : { ad_signals: true },
        country: "CN",
        region: geo.region,
        city: geo.city,
        channel: scans[0]?.channel,
        scanCount: scans.length,
        totalSpend: spend,
        lastBasket: { itemCount: items, amount: spend > 0 ? Math.round(spend / 3) : 0 },
        favoriteSkus: [prng.pick(SKUS)],
      },
      firstSeen: first,
      lastSeen: last,
      codes: take.map((c) => c.token),
    };
    if (n % 9 === 8) p.attrs.dataQuality = { status: "error", checkedAt: last };
    store.profiles.push(p);
    n++;
  }

  for (const p of store.profiles) {
    store.refreshRfm(ctx, SEED_IDS.demoOrg, p.id);
    for (const t of p.id.endsWith("0") || (p.attrs.totalSpend as number) >= 1200 ? ["vip"] : []) {
      store.addTag(p.id, t, "rule");
    }
    if (p.lastSeen < s.anchor - 30 * DAY) store.addTag(p.id, "at_risk", "rule");
  }
  // Rewrite the tag times to the seed's clock: they were made at the anchor.
  for (const list of store.tags.values()) for (const t of list) t.ts = s.anchor - HOUR;

  // A few duplicates merged into their main profile (one of them wrongly).
  const live = store.profiles;
  for (let k = 0; k + 1 < Math.min(live.length, 12); k += 4) {
    const parent = live[k]!;
    const child = live[k + 1]!;
    clock.set(Math.max(parent.lastSeen, child.lastSeen) + HOUR);
    store.merge(child.id, parent.id, k === 0 ? "same_phone" : "same_email");
  }

  for (const p of store.live().slice(0, 10)) {
    store.intents.set(p.id, [
      { kind: "wishlist", value: prng.pick(SKUS), ts: p.lastSeen },
      ...(prng.chance(0.5) ? [{ kind: "recently_viewed", value: prng.pick(SKUS), ts: p.lastSeen }] : []),
    ]);
  }

  const segs: Array<[string, SegmentRules]> = [
    ["高价值复购客", { tags: { any: ["R5", "R4"], all: ["vip"] } }],
    ["流失预警", { tags: { any: ["at_risk"] } }],
    ["礼盒爱好者", { attrs: [{ path: "favoriteSkus", op: "contains", value: ["TEA-GIFT-01"] }] }],
  ];
  clock.at(10 * DAY);
  for (const [name, rules] of segs) {
    store.segments.push({ id: prng.id("seg"), name, rules, createdAt: clock.now() });
  }
  // The first two have been materialised; the third waits for it.
  for (const seg of store.segments.slice(0, 2)) store.materialize(seg.id);

  clock.done();
  return { orgs: { [SEED_IDS.demoOrg]: store } };
}
