// Loyalty, gift cards and repurchase codes. Reads need a signed-in member;
// writes need a campaign scope. Refusals are `{ message }` with 400 (bad
// input), 404 (unknown record) or 409 (a step the record's state forbids).
//
//   GET    /quorin/round-trip[?profileId]          codes, newest first
//   POST   /quorin/round-trip/issue                { value: "{n}%" (1–100) | "-{n}", profileId?, expiresDays? }
//                                                  → { id, code, pushedToStore }
//   POST   /quorin/round-trip/{id}/void            issued codes only → the code
//   GET    /quorin/loyalty/summary                 { totalIssued, totalRedeemed, net }
//   GET    /quorin/loyalty/earn-actions            [{ id, action, points, enabled }]
//   POST   /quorin/loyalty/earn-actions            { action, points } creates or re-prices
//   PATCH  /quorin/loyalty/earn-actions/{action}   { enabled }
//   DELETE /quorin/loyalty/earn-actions/{action}
//   GET    /quorin/loyalty/catalog                 [{ id, name, type, costPoints, enabled }]
//   POST   /quorin/loyalty/catalog                 { name, type, costPoints ≥ 1 }
//   PUT    /quorin/loyalty/catalog/{id}            { name, costPoints }
//   PUT    /quorin/loyalty/catalog/{id}/enabled    { enabled }
//   DELETE /quorin/loyalty/catalog/{id}
//   POST   /quorin/gift-card/issue                 { balance ≥ 1, currency?, ownerProfile? } → the card
//   POST   /quorin/gift-card/issue-batch           { count 1–200, balance, currency?, ownerProfile? } → { codes, issued }
//   GET    /quorin/gift-card/{code}                the card
//   POST   /quorin/gift-card/deliver               { code } → the card (a void card is refused)
//   POST   /quorin/gift-card/{code}/void           → { code, status: "void", balance: 0 }
//
// Test-only: POST /__sim/round-trip/redeem { code, orderRef?, amount?, orgId? }
// (a repeat purchase written back by the store).
import type { Context } from "hono";
import { CATALOG_TYPES, type CatalogType, type RoundTripIssueAnswer } from "../../../../contract/loyalty.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, int, readJsonObject, str } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { cardWire, loyalty, roundTripWire } from "./store.ts";

/** Either scope lets a member change loyalty records. */
export const LOYALTY_SCOPES = ["quorin:campaign:create", "quorin:campaign:manage"] as const;

const MAX_BALANCE = 100_000_000;
const MAX_BATCH = 200;

function giftCardFields(body: Record<string, unknown>) {
  const balance = int(body, "balance", { required: true, min: 1, max: MAX_BALANCE });
  const currency = str(body, "currency", { max: 3 })?.toUpperCase();
  if (currency !== undefined && !/^[A-Z]{3}$/.test(currency)) fail(400, `币种需为三位字母代码:${currency}`);
  const ownerProfile = str(body, "ownerProfile", { max: 64 });
  return { balance, currency, ownerProfile };
}

export function register(api: SimApp, ctx: SimContext): void {
  loyalty.register(ctx);
  const L = (c: Context) => loyalty.of(ctx, authOf(c).orgId);
  const write = requireScope(...LOYALTY_SCOPES);

  // ---- repurchase codes ----------------------------------------------------------------

  api.get("/quorin/round-trip", (c) => c.json(L(c).listRoundTrip(c.req.query("profileId")?.trim() || undefined)));

  api.post("/quorin/round-trip/issue", write, async (c) => {
    const body = await readJsonObject(c);
    const value = str(body, "value", { required: true, max: 20 });
    const profileId = str(body, "profileId", { max: 64 });
    const expiresDays = int(body, "expiresDays", { min: 0, max: 3650 });
    const store = L(c);
    const r = store.issueRoundTrip(value, profileId, expiresDays || undefined);
    return c.json({ id: r.id, code: r.code, pushedToStore: store.storeConnected } satisfies RoundTripIssueAnswer);
  });

  api.post("/quorin/round-trip/:id/void", write, (c) => c.json(roundTripWire(L(c).voidRoundTrip(c.req.param("id")))));

  // ---- points ---------------------------------------------------------------------------

  api.get("/quorin/loyalty/summary", (c) => c.json(L(c).summary()));

  api.get("/quorin/loyalty/earn-actions", (c) => c.json(L(c).earnActions));

  api.post("/quorin/loyalty/earn-actions", write, async (c) => {
    const body = await readJsonObject(c);
    const action = str(body, "action", { required: true, max: 40 });
    if (!/^[A-Za-z0-9_.-]+$/.test(action)) fail(400, `动作 key 只能含字母、数字、_ . -:${action}`);
    const points = int(body, "points", { required: true, min: 0, max: 1_000_000 });
    return c.json(L(c).configureEarnAction(action, points));
  });

  api.patch("/quorin/loyalty/earn-actions/:action", write, async (c) => {
    const body = await readJsonObject(c);
    const enabled = bool(body, "enabled");
    if (enabled === undefined) fail(400, "缺少字段 enabled");
    const a = L(c).earnAction(c.req.param("action"));
    a.enabled = enabled;
    return c.json(a);
  });

  api.delete("/quorin/loyalty/earn-actions/:action", write, (c) => {
    L(c).deleteEarnAction(c.req.param("action"));
    return c.json({ ok: true });
  });

  api.get("/quorin/loyalty/catalog", (c) => c.json(L(c).catalog));

  api.post("/quorin/loyalty/catalog", write, async (c) => {
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 80 });
    const type = str(body, "type", { required: true, oneOf: CATALOG_TYPES }) as CatalogType;
    const costPoints = int(body, "costPoints", { required: true, min: 1, max: 10_000_000 });
    return c.json(L(c).createItem(name, type, costPoints));
  });

  api.put("/quorin/loyalty/catalog/:id", write, async (c) => {
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 80 });
    const costPoints = int(body, "costPoints", { required: true, min: 1, max: 10_000_000 });
    const item = L(c).item(c.req.param("id"));
    item.name = name;
    item.costPoints = costPoints;
    return c.json(item);
  });

  api.put("/quorin/loyalty/catalog/:id/enabled", write, async (c) => {
    const body = await readJsonObject(c);
    const enabled = bool(body, "enabled");
    if (enabled === undefined) fail(400, "缺少字段 enabled");
    const item = L(c).item(c.req.param("id"));
    item.enabled = enabled;
    return c.json(item);
  });

  api.delete("/quorin/loyalty/catalog/:id", write, (c) => {
    L(c).deleteItem(c.req.param("id"));
    return c.json({ ok: true });
  });

  // ---- gift cards -----------------------------------------------------------------------

  api.post("/quorin/gift-card/issue", write, async (c) => {
    const f = giftCardFields(await readJsonObject(c));
    return c.json(cardWire(L(c).issueCard(f.balance, f.currency, f.ownerProfile)));
  });

  api.post("/quorin/gift-card/issue-batch", write, async (c) => {
    const body = await readJsonObject(c);
    const count = int(body, "count", { required: true, min: 1, max: MAX_BATCH });
    const f = giftCardFields(body);
    const store = L(c);
    const codes = Array.from({ length: count }, () => store.issueCard(f.balance, f.currency, f.ownerProfile).code);
    return c.json({ codes, issued: codes.length });
  });

  api.post("/quorin/gift-card/deliver", write, async (c) => {
    const code = str(await readJsonObject(c), "code", { required: true, max: 40 });
    return c.json(cardWire(L(c).deliverCard(code)));
  });

  api.get("/quorin/gift-card/:code", (c) => c.json(cardWire(L(c).card(c.req.param("code")))));

  api.post("/quorin/gift-card/:code/void", write, (c) => {
    const card = L(c).voidCard(c.req.param("code"));
    return c.json({ code: card.code, status: card.status, balance: card.balance });
  });
}

export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/round-trip/redeem", async (c) => {
    const body = await readJsonObject(c);
    const code = str(body, "code", { required: true, max: 40 });
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const amount = body.amount === undefined ? undefined : int(body, "amount", { min: 0 });
    return c.json(
      roundTripWire(loyalty.of(ctx, orgId).redeemRoundTrip(code, str(body, "orderRef", { max: 60 }), amount)),
    );
  });
}
