// A per-enterprise store kept in a named seed slice: the demo enterprise is
// seeded when the slice is (re)initialised, any other enterprise gets an empty
// store on first use. A `/__sim/reset` rebuilds the whole map.
import { randomBytes } from "node:crypto";
import type { SimContext } from "../context.ts";
import { SEED_IDS, type SeedContext, type Store } from "../state.ts";

export interface OrgSlice<T> {
  /** Registers the slice (idempotent); call from the family's `register`. */
  ensure(ctx: SimContext): void;
  /** The enterprise's store (created empty when not seeded). */
  of(ctx: SimContext, orgId: string): T;
}

export function orgSlice<T>(
  name: string,
  make: (ctx: SimContext, orgId: string) => T,
  seedDemo: (s: SeedContext, ctx: SimContext) => T,
): OrgSlice<T> {
  const accessors = new WeakMap<Store, () => Map<string, T>>();
  const mapOf = (ctx: SimContext) => {
    let get = accessors.get(ctx.store);
    if (!get) {
      get = ctx.store.slice(name, (s) => {
        return new Map([[SEED_IDS.demoOrg as string, seedDemo(s, ctx)]]);
      });
      accessors.set(ctx.store, get);
    }
    return get();
  };
  return {
    ensure: (ctx) => void mapOf(ctx),
    of: (ctx, orgId) => {
      const map = mapOf(ctx);
      let store = map.get(orgId);
      if (!store) map.set(orgId, (store = make(ctx, orgId)));
      return store;
    },
  };
}

/**
 * Clock and randomness for a store that is seeded first and then runs live:
 * while `seeding` is true, times are set by `at` and random bytes come from
 * the seed's PRNG, so every start with the same seed looks the same.
 */
export function seedClock(s: SeedContext, live: () => number) {
  let clock: number | null = s.anchor;
  return {
    now: () => clock ?? live(),
    /** Moves the seed clock to `msAgo` before the anchor. */
    at: (msAgo: number) => {
      clock = s.anchor - msAgo;
    },
    random: (size: number) => {
      if (clock === null) return randomBytes(size);
      const out = new Uint8Array(size);
      for (let i = 0; i < size; i++) out[i] = Math.floor(s.prng.next() * 256);
      return out;
    },
    /** Ends seeding: the live clock and real randomness from now on. */
    done: () => {
      clock = null;
    },
  };
}
