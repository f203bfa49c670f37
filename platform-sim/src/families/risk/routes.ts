// Risk events: the list and the one-time disposition by staff; the test
// router raises events as the engine would.
import type { Context } from "hono";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { readJsonObject, str } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { DISPOSITIONS, riskEvents, type Disposition } from "./store.ts";
import { REASON_MAX_CHARS } from "../../../../contract/limits.ts";

/** Access-control managers dispose of risk events; code managers may too. */
const WRITE = ["quorin:accesscontrol:manage", "quorin:code:manage"];

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  riskEvents.register(ctx);
  const R = (c: Context) => riskEvents.of(ctx, authOf(c).orgId);

  api.get("/quorin/risk/events", (c) => c.json(R(c).list()));

  api.post("/quorin/risk/events/:id/dispose", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    const action = str(body, "action", { required: true, oneOf: DISPOSITIONS }) as Disposition;
    const reason = str(body, "reason", { max: REASON_MAX_CHARS });
    const { claims } = authOf(c);
    return c.json(R(c).dispose(c.req.param("id"), action, claims.name || claims.username, reason));
  });
}

/** Test-only: raise an event as the engine would (`/__sim/risk/events`). */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/risk/events", async (c) => {
    const body = await readJsonObject(c);
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const score = typeof body.score === "number" ? body.score : 90;
    const reasons = Array.isArray(body.reasons) ? body.reasons.map(String) : ["测试事件"];
    const signals = body.signals && typeof body.signals === "object" ? (body.signals as Record<string, unknown>) : {};
    const subjectId = str(body, "subjectId", { max: 200 });
    const event = riskEvents.of(ctx, orgId).raise({
      subjectType: str(body, "subjectType", { max: 50 }) ?? "device",
      ...(subjectId ? { subjectId } : {}),
      score,
      reasons,
      signals,
    });
    return c.json(event, 201);
  });
}
