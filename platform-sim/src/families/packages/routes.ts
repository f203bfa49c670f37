// Packaging: container codes, packing codes into a container (with a reason
// for every code that was not packed), unpacking, and the hierarchy around a
// code (containers above it, codes inside it).
import type { Context } from "hono";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { codePlatform } from "../code-platform/store.ts";
import { MAX_LINK_BATCH, PACKAGE_LEVELS, packaging, type PackageLevel } from "./store.ts";

/** Packing is binding work; code managers may do it too. */
const WRITE = ["quorin:binding:create", "quorin:code:manage"];
/** A new container draws a fresh code. */
const CREATE = ["quorin:code:create", "quorin:code:manage", "quorin:binding:create"];

function level(body: Record<string, unknown>): PackageLevel {
  return str(body, "level", { required: true, oneOf: PACKAGE_LEVELS }) as PackageLevel;
}

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  packaging.register(ctx);
  const P = (c: Context) => packaging.of(ctx, authOf(c).orgId);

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
  sim.get("/packages/seed", (c) => c.json(packaging.seedIndex(ctx)));
}
