// The demo enterprise's promoters: a few shop staff with commissions in every
// state, and one disabled promoter whose commissions are still on the list.
import { seedClock, type Seeded } from "../../enterprise-state.ts";
import type { SimContext } from "../../context.ts";
import { DAY, HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import { PromoterStore } from "./store.ts";

export function seedPromoters(s: SeedContext, ctx: SimContext): Seeded<PromoterStore, undefined> {
  const { prng } = s;
  const clock = seedClock(s, () => ctx.now());
  const store = new PromoterStore(clock.now, (p) => (clock.seeding() ? prng.id(p) : ctx.store.nextId(p)), clock.random);
  const people: Array<[string, number, boolean]> = [
    ["王静(南京西路店)", 80, true],
    ["李强(天河城店)", 60, true],
    ["陈晓(线上社群)", 40, true],
    ["刘洋(已离职)", 120, false],
  ];
  for (const [name, ago, active] of people) {
    clock.at(ago * DAY);
    const p = store.add(name);
    store.issueCode(p.id);
    for (let i = prng.int(2, 5); i > 0; i--) {
      clock.at(prng.int(1, ago) * DAY + prng.int(0, 20) * HOUR);
      const c = store.addCommission(p.id, `SO-${prng.int(100000, 999999)}`, prng.int(800, 9000) / 100);
      const r = prng.next();
      if (!active || r < 0.3) store.settle(c.id, "paid");
      else if (r < 0.5) store.settle(c.id, "approved");
      else if (r < 0.6) store.settle(c.id, "rejected");
    }
    if (!active) p.status = "disabled";
  }
  clock.done();
  return { orgs: { [SEED_IDS.demoOrg]: store } };
}
