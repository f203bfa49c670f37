// The demo enterprise's packing hierarchy: one pallet of two cases of
// boxes, four water bottles of the spring batch a box.
import type { SimContext } from "../../context.ts";
import { seedClock, type Seeded } from "../../enterprise-state.ts";
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { PackageStore } from "./store.ts";

/** The seeded hierarchy of the demo enterprise (tests read it via `/__sim/packages/seed`). */
export interface PackageSeed {
  pallet: string;
  cases: string[];
  boxes: string[];
  /** Units packed four a box, in box order. */
  items: string[];
}

export function seedPackages(s: SeedContext, ctx: SimContext): Seeded<PackageStore, PackageSeed> {
  const { codes } = codePlatform.of(ctx, SEED_IDS.demoOrg);
  const clock = seedClock(s, ctx.now);
  const store = new PackageStore(codes, clock.now, clock.random);
  // One pallet: case 1 holds boxes 1 and 2, case 2 holds box 3; four water bottles a box.
  const items = codes.batchTokens(codePlatform.seedIndex(ctx).springBatchId, 0, 12);
  clock.at(50 * DAY);
  const pallet = store.createContainer("pallet").token;
  const cases = [store.createContainer("case").token, store.createContainer("case").token];
  const boxes = [
    store.createContainer("box").token,
    store.createContainer("box").token,
    store.createContainer("box").token,
  ];
  boxes.forEach((box, i) => store.linkBatch(box, items.slice(i * 4, i * 4 + 4), "box"));
  clock.at(49 * DAY);
  store.linkBatch(cases[0]!, boxes.slice(0, 2), "case");
  store.linkBatch(cases[1]!, boxes.slice(2), "case");
  clock.at(48 * DAY);
  store.linkBatch(pallet, cases, "pallet");
  clock.done();
  return { orgs: { [SEED_IDS.demoOrg]: store }, index: { pallet, cases, boxes, items } };
}
