// Channel promoters. Reads need a signed-in member; changes to promoters need
// a campaign scope; settling a commission needs the approve right, and the
// simulator checks the step itself (409 for a step the state forbids).
//
//   GET    /quorin/promoters                          [{ id, name, status, createdAt }], newest first
//   POST   /quorin/promoters                          { name } → the promoter
//   PUT    /quorin/promoters/{id}                     { status: "active" | "disabled" }
//   DELETE /quorin/promoters/{id}                     its commissions stay
//   GET    /quorin/promoters/{id}/summary             { total, byStatus: { pending?, approved?, paid?, rejected? } }
//   POST   /quorin/promoters/{id}/codes               → { code } (active promoters only)
//   GET    /quorin/promoters/commissions/list         every promoter's commissions, newest first
//   POST   /quorin/promoters/commissions/{id}/status  { status: "approved" | "paid" | "rejected" }
//
// Test-only: POST /__sim/promoters/commission { promoterId, orderRef, amount, orgId? }
// (an order brought by a promoter).
import type { Context } from "hono";
import type { CommissionStatus } from "../../../../contract/promoters.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { commissionWire, promoterWire, promoters } from "./store.ts";

export const PROMOTER_SCOPES = ["quorin:campaign:create", "quorin:campaign:manage"] as const;
export const SETTLE_SCOPE = "quorin:campaign:approve";

export function register(api: SimApp, ctx: SimContext): void {
  promoters.register(ctx);
  const P = (c: Context) => promoters.of(ctx, authOf(c).orgId);
  const write = requireScope(...PROMOTER_SCOPES);

  api.get("/quorin/promoters", (c) => c.json(P(c).list()));

  api.get("/quorin/promoters/commissions/list", (c) => c.json(P(c).listCommissions()));

  api.post("/quorin/promoters/commissions/:id/status", requireScope(SETTLE_SCOPE), async (c) => {
    const status = str(await readJsonObject(c), "status", {
      required: true,
      oneOf: ["approved", "paid", "rejected"],
    }) as CommissionStatus;
    return c.json(commissionWire(P(c).settle(c.req.param("id"), status)));
  });

  api.post("/quorin/promoters", write, async (c) => {
    const name = str(await readJsonObject(c), "name", { required: true, max: 60 });
    return c.json(promoterWire(P(c).add(name)));
  });

  api.put("/quorin/promoters/:id", write, async (c) => {
    const status = str(await readJsonObject(c), "status", { required: true, oneOf: ["active", "disabled"] });
    const p = P(c).get(c.req.param("id"));
    p.status = status as "active" | "disabled";
    return c.json(promoterWire(p));
  });

  api.delete("/quorin/promoters/:id", write, (c) => {
    P(c).remove(c.req.param("id"));
    return c.json({ ok: true });
  });

  api.get("/quorin/promoters/:id/summary", (c) => c.json(P(c).summary(c.req.param("id"))));

  api.post("/quorin/promoters/:id/codes", write, (c) => c.json({ code: P(c).issueCode(c.req.param("id")) }));
}

export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/promoters/commission", async (c) => {
    const body = await readJsonObject(c);
    const promoterId = str(body, "promoterId", { required: true });
    const orderRef = str(body, "orderRef", { required: true, max: 60 });
    const amount = body.amount;
    if (typeof amount !== "number" || !(amount > 0)) fail(400, "amount 需为正数");
    const store = promoters.of(ctx, str(body, "orgId") ?? SEED_IDS.demoOrg);
    store.get(promoterId);
    return c.json(commissionWire(store.addCommission(promoterId, orderRef, amount)));
  });
}
