// Per-enterprise state of the endpoint families: one value (a family's store)
// per enterprise, kept in a named slice of the app's `Store`. The seed fills
// the seeded enterprises; any other enterprise gets an empty value on first
// use; `/__sim/reset` runs the seed again. A definition lives at module level
// and serves every app instance (tests create many): the values themselves
// live in each app's `Store`.
//
//   export const widgets = enterpriseState("widgets", {
//     empty: () => new WidgetStore(),
//     seed: (s, ctx) => ({ orgs: { [SEED_IDS.demoOrg]: seedWidgets(s, ctx) } }),
//   });
//   widgets.of(ctx, authOf(c).orgId).list();
import { randomBytes } from "node:crypto";
import type { SimContext } from "./context.ts";
import type { SeedContext, Store } from "./state.ts";

/** What a seed fills: the seeded enterprises' values, and an index of seeded records for tests. */
export interface Seeded<T, I> {
  orgs: Record<string, T>;
  index?: I;
}

export interface EnterpriseStateDef<T, I> {
  /** The value of an enterprise the seed did not fill. */
  empty(ctx: SimContext, orgId: string): T;
  /** Deterministic demo data, from the slice's own PRNG stream. */
  seed(s: SeedContext, ctx: SimContext): Seeded<T, I>;
  /** States this one's seed reads or changes: registered, and so seeded, before it. */
  after?: readonly Registrable[];
}

export interface Registrable {
  register(ctx: SimContext): void;
}

export interface EnterpriseState<T, I = undefined> extends Registrable {
  readonly name: string;
  /**
   * Registers the slice with the app's store (idempotent). Families call it
   * from `register`, which fixes the order a reset seeds in.
   */
  register(ctx: SimContext): void;
  /** The enterprise's value (created empty when the seed did not fill it). */
  of(ctx: SimContext, orgId: string): T;
  /** The index the seed returned. */
  seedIndex(ctx: SimContext): I;
}

export function enterpriseState<T, I = undefined>(name: string, def: EnterpriseStateDef<T, I>): EnterpriseState<T, I> {
  const accessors = new WeakMap<Store, () => { orgs: Map<string, T>; index: I | undefined }>();
  const slice = (ctx: SimContext) => {
    let get = accessors.get(ctx.store);
    if (!get) {
      for (const before of def.after ?? []) before.register(ctx);
      get = ctx.store.slice(name, (s) => {
        const seeded = def.seed(s, ctx);
        return { orgs: new Map(Object.entries(seeded.orgs)), index: seeded.index };
      });
      accessors.set(ctx.store, get);
    }
    return get();
  };
  return {
    name,
    register: (ctx) => void slice(ctx),
    of: (ctx, orgId) => {
      const { orgs } = slice(ctx);
      let value = orgs.get(orgId);
      if (value === undefined) orgs.set(orgId, (value = def.empty(ctx, orgId)));
      return value;
    },
    seedIndex: (ctx) => {
      const { index } = slice(ctx);
      if (index === undefined) throw new Error(`${name}: the seed made no index`);
      return index;
    },
  };
}

/**
 * Clock and randomness for a store that is seeded first and then runs live:
 * while seeding, times are set by `at` and random bytes come from the seed's
 * PRNG, so every start with the same seed looks the same.
 */
export function seedClock(s: SeedContext, live: () => number) {
  let clock: number | null = s.anchor;
  return {
    now: () => clock ?? live(),
    /** Moves the seed clock to `msAgo` before the anchor. */
    at: (msAgo: number) => {
      clock = s.anchor - msAgo;
    },
    /** Moves the seed clock to an absolute time. */
    set: (ms: number) => {
      clock = ms;
    },
    /** Whether seeding is still going on. */
    seeding: () => clock !== null,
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
