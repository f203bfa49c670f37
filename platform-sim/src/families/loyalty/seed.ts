// The demo enterprise's loyalty: a month of repurchase codes (some redeemed by
// repeat purchases in the last week, some expired, one void), the usual earn
// actions, a points shop and a few dozen gift cards. Codes are bound to
// profiles the other seeds already know: the reports' scan-sourced profiles
// and the profile on the suppression list (bound before it opted out).
import { seedClock, type Seeded } from "../../enterprise-state.ts";
import type { SimContext } from "../../context.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import { reportDomains } from "../reports/store.ts";
import { LoyaltyStore } from "./store.ts";

/** The profile the suppression seed lists (identifier type "profile"). */
export const SUPPRESSED_PROFILE = "prf_7f3a9c21d0e4";

export function seedLoyalty(s: SeedContext, ctx: SimContext): Seeded<LoyaltyStore, { profileIds: string[] }> {
  const { prng } = s;
  const clock = seedClock(s, () => ctx.now());
  const store = new LoyaltyStore(clock.now, (p) => (clock.seeding() ? prng.id(p) : ctx.store.nextId(p)), clock.random);
  store.storeConnected = true;

  const profileIds = reportDomains
    .of(ctx, SEED_IDS.demoOrg)
    .profiles.filter((p) => p.source === "scan")
    .slice(-6)
    .map((p) => p.id);

  // Thirty days of codes, oldest first.
  for (let d = 30; d >= 0; d--) {
    for (let i = prng.int(0, 2); i > 0; i--) {
      clock.at(d * DAY + prng.int(1, 20) * HOUR);
      const value = prng.chance(0.6) ? `${prng.pick([5, 10, 15, 20])}%` : `-${prng.pick([5, 10, 20, 30])}`;
      const profile = prng.chance(0.5) ? prng.pick(profileIds) : undefined;
      const r = store.issueRoundTrip(value, profile, prng.pick([0, 7, 14, 30]) || undefined);
      const redeemIn = prng.int(1, 6) * DAY;
      if (d * DAY - redeemIn > 0 && d <= 10 && prng.chance(0.6)) {
        clock.at(d * DAY - redeemIn);
        store.redeemRoundTrip(
          r.code,
          prng.chance(0.85) ? `SO-${prng.int(100000, 999999)}` : undefined,
          prng.int(59, 499),
        );
      }
    }
  }
  clock.at(5 * DAY);
  store.issueRoundTrip("10%", SUPPRESSED_PROFILE, 30);
  clock.at(2 * DAY);
  const withdrawn = store.issueRoundTrip("-15", profileIds[0], 14);
  clock.at(1 * DAY);
  store.voidRoundTrip(withdrawn.id);

  for (const [action, points, enabled] of [
    ["scan", 10, true],
    ["receipt", 50, true],
    ["review", 20, true],
    ["register", 100, false],
  ] as const) {
    store.configureEarnAction(action, points).enabled = enabled;
  }
  for (const [name, type, cost, enabled] of [
    ["满 100 减 10 券", "coupon", 500, true],
    ["账户余额 ¥5", "store_credit", 800, true],
    ["¥50 礼品卡", "gift_card", 4500, true],
    ["品牌帆布袋", "physical", 1200, false],
  ] as const) {
    store.createItem(name, type, cost).enabled = enabled;
  }
  store.pointsIssued = 482_300;
  store.pointsRedeemed = 176_900;

  for (let i = 0; i < 24; i++) {
    clock.at(prng.int(1, 90) * DAY);
    const card = store.issueCard(
      prng.pick([5000, 10000, 20000, 50000]),
      prng.chance(0.2) ? "USD" : undefined,
      prng.chance(0.4) ? prng.pick(profileIds) : undefined,
    );
    if (prng.chance(0.5)) store.deliverCard(card.code);
    if (prng.chance(0.15)) store.voidCard(card.code);
    else if (prng.chance(0.5)) card.balance = Math.floor(card.balance * prng.next());
  }
  clock.done();
  return { orgs: { [SEED_IDS.demoOrg]: store }, index: { profileIds: [...profileIds, SUPPRESSED_PROFILE] } };
}
