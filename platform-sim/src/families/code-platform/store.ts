// The code platform of one enterprise, shared by the families that serve it
// (codes, products, serialization, domains, trace) and read by others
// (audit, packages, reports, risk):
//
//   codes    CodeStore     segments, batches, codes, scans, covert marks, trace nodes
//   catalog  CatalogStore  products, SKUs, serialised items
//   domains  DomainStore   white-label scan domains
//
// The demo enterprise is seeded deterministically (seed.ts); any other
// enterprise starts empty.
import type { Context } from "hono";
import { authOf } from "../../auth.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { CodeStore, type IdSource, randomId } from "../codes/store.ts";
import { DomainStore } from "../domains/store.ts";
import { CatalogStore } from "../products/store.ts";
import { seedCodePlatform, type CodeSeedIndex } from "./seed.ts";

export interface CodePlatform {
  codes: CodeStore;
  catalog: CatalogStore;
  domains: DomainStore;
}

export function newPlatform(now: () => number, newId: IdSource = randomId): CodePlatform {
  const codes = new CodeStore(now, newId);
  return { codes, catalog: new CatalogStore(codes, now, newId), domains: new DomainStore(now, newId) };
}

export const codePlatform = enterpriseState<CodePlatform, CodeSeedIndex>("code-platform", {
  empty: (ctx) => newPlatform(ctx.now),
  seed: (s, ctx) => seedCodePlatform(s, ctx.now),
});

/** The caller's enterprise's code platform. */
export function platformOf(ctx: SimContext, c: Context): CodePlatform {
  return codePlatform.of(ctx, authOf(c).orgId);
}
