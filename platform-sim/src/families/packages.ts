// Packaging: container codes, packing codes into a container (with a reason
// for every code that was not packed), unpacking, and the hierarchy around a
// code (containers above it, codes inside it).
import type { Context } from "hono";
import { authOf, requireScope } from "../auth.ts";
import type { SimApp, SimContext } from "../context.ts";
import { fail, readJsonObject, str } from "../http.ts";
import { DAY, SEED_IDS } from "../state.ts";
import { codePlatform, codeSeedIndex, ensureCodePlatform } from "./code-platform.ts";
import { orgSlice, seedClock } from "./org-slice.ts";
import { MAX_LINK_BATCH, PACKAGE_LEVELS, PackageStore, type PackageLevel } from "./package-store.ts";

/** Packing is binding work; code managers may do it too. */
const WRITE = ["quorin:binding:create", "quorin:code:manage"];
/** A new container draws a fresh code. */
const CREATE = ["quorin:code:create", "quorin:code:manage", "quorin:binding:create"];

/** The seeded hierarchy of the demo enterprise (tests read it via `/__sim/packages/seed`). */
export interface PackageSeed {
  pallet: string;
  cases: string[];
  boxes: string[];
  /** Units packed four a box, in box order. */
  items: string[];
}

const seeds = new WeakMap<PackageStore, PackageSeed>();

export const packageSlice = orgSlice<PackageStore>(
  "packages",
  (ctx, orgId) => new PackageStore(codePlatform(ctx, orgId).codes, ctx.now),
  (s, ctx) => {
    const { codes } = codePlatform(ctx, SEED_IDS.demoOrg);
    const clock = seedClock(s, ctx.now);
    const store = new PackageStore(codes, clock.now, clock.random);
    // One pallet: case 1 holds boxes 1 and 2, case 2 holds box 3; four water bottles a box.
    const items = codes.batchTokens(codeSeedIndex(ctx).springBatchId, 0, 12);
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
    seeds.set(store, { pallet, cases, boxes, items });
    return store;
  },
);

export function packageSeed(ctx: SimContext): PackageSeed {
  const seed = seeds.get(packageSlice.of(ctx, SEED_IDS.demoOrg));
  if (!seed) throw new Error("package seed missing");
  return seed;
}

function level(body: Record<string, unknown>): PackageLevel {
  return str(body, "level", { required: true, oneOf: PACKAGE_LEVELS }) as PackageLevel;
}

export function register(api: SimApp, ctx: SimContext): void {
  ensureCodePlatform(ctx);
  packageSlice.ensure(ctx);
  const P = (c: Context) => packageSlice.of(ctx, authOf(c).orgId);

  api.post("/quorin/packages/container", requireScope(...CREATE), async (c) => {
    const body = await readJsonObject(c);
    return c.json(P(c).createContainer(level(body)), 201);
  });

  api.post("/quorin/packages/link-batch", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    const parentToken = str(body, "parentToken", { required: true, max: 100 });
    const children = body.childTokens;
    if (!Array.isArray(children)) fail(400, "childTokens 必须是列表");
    if (children.length > MAX_LINK_BATCH) fail(413, `一次最多装入 ${MAX_LINK_BATCH} 个码`);
    if (children.some((t) => typeof t !== "string")) fail(400, "childTokens 只能包含字符串");
    return c.json(P(c).linkBatch(parentToken, children as string[], level(body)));
  });

  api.post("/quorin/packages/unlink", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    P(c).unlink(
      str(body, "parentToken", { required: true, max: 100 }),
      str(body, "childToken", { required: true, max: 100 }),
    );
    return c.json({ ok: true });
  });

  api.get("/quorin/packages/:token/ancestors", (c) => c.json(P(c).ancestors(c.req.param("token"))));
  api.get("/quorin/packages/:token/children", (c) => c.json(P(c).children(c.req.param("token"))));
}

/** Test-only: the seeded hierarchy's tokens. */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.get("/packages/seed", (c) => c.json(packageSeed(ctx)));
}
