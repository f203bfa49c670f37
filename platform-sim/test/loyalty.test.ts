import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { parseFaceValue } from "../src/families/loyalty/store.ts";
import { DAY } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const admin = (await sim.signIn()).access_token;
  const operator = (await sim.signIn("operator")).access_token;
  const as = (token: string) => (method: string, path: string, body?: unknown) =>
    sim.call(method, path, { token, body });
  return { sim, admin: as(admin), operator: as(operator) };
}

describe("repurchase codes", () => {
  it("reads face values: percent 1–100, fixed amounts above 0", () => {
    const cases: Array<[string, ReturnType<typeof parseFaceValue>]> = [
      ["15%", { kind: "percent", amount: 15 }],
      ["100%", { kind: "percent", amount: 100 }],
      ["-5", { kind: "fixed", amount: 5 }],
      ["-12.5", { kind: "fixed", amount: 12.5 }],
      ["101%", undefined],
      ["0%", undefined],
      ["-0", undefined],
      ["5", undefined],
      ["-5%", undefined],
      ["1e3%", undefined],
      ["", undefined],
    ];
    for (const [value, want] of cases) assert.deepEqual(parseFaceValue(value), want, value);
  });

  it("issues, filters by profile, expires, redeems and voids only issued codes", async () => {
    const { sim, admin } = await setup();
    const issued = await admin("POST", "/quorin/round-trip/issue", {
      value: "15%",
      profileId: "prf_test",
      expiresDays: 2,
    });
    assert.equal(issued.status, 200);
    assert.match(issued.json.code, /^RT-/);
    assert.equal(issued.json.pushedToStore, true);
    const mine = (await admin("GET", "/quorin/round-trip?profileId=prf_test")).json;
    assert.deepEqual(
      mine.map((c: any) => [c.code, c.value, c.status]),
      [[issued.json.code, "15%", "issued"]],
    );
    const all = (await admin("GET", "/quorin/round-trip")).json;
    assert.ok(all.length > mine.length, "the seed has codes");
    assert.equal(all[0].code, issued.json.code, "newest first");

    const other = await admin("POST", "/quorin/round-trip/issue", { value: "-5" });
    const redeemed = await sim.call("POST", "/__sim/round-trip/redeem", {
      body: { code: other.json.code, orderRef: "SO-1", amount: 99 },
    });
    assert.equal(redeemed.json.status, "redeemed");
    assert.equal(redeemed.json.orderRef, "SO-1");

    sim.clock.advance(2 * DAY + 1);
    const token = (await sim.signIn()).access_token;
    const again = (method: string, path: string) => sim.call(method, path, { token });
    const later = (await again("GET", "/quorin/round-trip?profileId=prf_test")).json;
    assert.equal(later[0].status, "expired");
    for (const id of [issued.json.id, other.json.id]) {
      const r = await again("POST", `/quorin/round-trip/${id}/void`);
      assert.equal(r.status, 409, id);
      assert.equal(typeof r.json.message, "string");
    }
    const third = await sim.call("POST", "/quorin/round-trip/issue", { token, body: { value: "10%" } });
    assert.equal((await again("POST", `/quorin/round-trip/${third.json.id}/void`)).json.status, "void");
    assert.equal((await again("POST", `/quorin/round-trip/${third.json.id}/void`)).status, 409);
  });

  it("refuses face values over 100%, bad input and members without a campaign scope", async () => {
    const { admin, operator } = await setup();
    for (const body of [{ value: "101%" }, { value: "0%" }, { value: "abc" }, {}, { value: "10%", expiresDays: -1 }]) {
      const r = await admin("POST", "/quorin/round-trip/issue", body);
      assert.equal(r.status, 400, JSON.stringify(body));
    }
    assert.equal((await operator("POST", "/quorin/round-trip/issue", { value: "10%" })).status, 403);
    assert.equal((await operator("GET", "/quorin/round-trip")).status, 200);
  });
});

describe("points scheme", () => {
  it("configures, re-prices, switches and deletes earn actions; edits, shelves and deletes items", async () => {
    const { admin } = await setup();
    await admin("POST", "/quorin/loyalty/earn-actions", { action: "share", points: 5 });
    await admin("POST", "/quorin/loyalty/earn-actions", { action: "share", points: 8 });
    await admin("PATCH", "/quorin/loyalty/earn-actions/share", { enabled: false });
    let share = (await admin("GET", "/quorin/loyalty/earn-actions")).json.filter((a: any) => a.action === "share");
    assert.deepEqual(
      share.map((a: any) => [a.points, a.enabled]),
      [[8, false]],
    );
    await admin("DELETE", "/quorin/loyalty/earn-actions/share");
    share = (await admin("GET", "/quorin/loyalty/earn-actions")).json.filter((a: any) => a.action === "share");
    assert.equal(share.length, 0);
    assert.equal((await admin("PATCH", "/quorin/loyalty/earn-actions/share", { enabled: true })).status, 404);

    const item = (await admin("POST", "/quorin/loyalty/catalog", { name: "券", type: "coupon", costPoints: 10 })).json;
    await admin("PUT", `/quorin/loyalty/catalog/${item.id}`, { name: "大券", costPoints: 20 });
    await admin("PUT", `/quorin/loyalty/catalog/${item.id}/enabled`, { enabled: false });
    const stored = (await admin("GET", "/quorin/loyalty/catalog")).json.find((i: any) => i.id === item.id);
    assert.deepEqual([stored.name, stored.costPoints, stored.enabled], ["大券", 20, false]);
    await admin("DELETE", `/quorin/loyalty/catalog/${item.id}`);
    assert.equal((await admin("PUT", `/quorin/loyalty/catalog/${item.id}/enabled`, { enabled: true })).status, 404);

    const s = (await admin("GET", "/quorin/loyalty/summary")).json;
    assert.equal(s.net, s.totalIssued - s.totalRedeemed);
  });

  it("refuses negative points, prices below 1, unknown types and missing switches", async () => {
    const { admin } = await setup();
    const cases: Array<[string, string, unknown]> = [
      ["POST", "/quorin/loyalty/earn-actions", { action: "scan", points: -1 }],
      ["POST", "/quorin/loyalty/earn-actions", { action: " ", points: 1 }],
      ["POST", "/quorin/loyalty/earn-actions", { action: "a b", points: 1 }],
      ["PATCH", "/quorin/loyalty/earn-actions/scan", {}],
      ["POST", "/quorin/loyalty/catalog", { name: "x", type: "coupon", costPoints: 0 }],
      ["POST", "/quorin/loyalty/catalog", { name: "x", type: "voucher", costPoints: 5 }],
      ["POST", "/quorin/loyalty/catalog", { name: "", type: "coupon", costPoints: 5 }],
    ];
    for (const [method, path, body] of cases) {
      assert.equal((await admin(method, path, body)).status, 400, `${method} ${path} ${JSON.stringify(body)}`);
    }
  });
});

describe("gift cards", () => {
  it("issues one and a batch, looks up, delivers, voids; a void card is neither delivered nor voided again", async () => {
    const { admin } = await setup();
    const before = (await admin("GET", "/quorin/reports/overview")).json.giftCards;
    const card = (await admin("POST", "/quorin/gift-card/issue", { balance: 5000, currency: "usd" })).json;
    assert.deepEqual([card.balance, card.currency, card.status], [5000, "USD", "active"]);
    const batch = (await admin("POST", "/quorin/gift-card/issue-batch", { count: 3, balance: 100 })).json;
    assert.equal(batch.issued, 3);
    assert.equal(new Set(batch.codes).size, 3);

    const looked = (await admin("GET", `/quorin/gift-card/${batch.codes[1]}`)).json;
    assert.deepEqual([looked.code, looked.balance], [batch.codes[1], 100]);
    assert.ok((await admin("POST", "/quorin/gift-card/deliver", { code: card.code })).json.deliveredAt);
    assert.equal((await admin("POST", "/quorin/gift-card/deliver", { code: card.code })).status, 409);

    const voided = (await admin("POST", `/quorin/gift-card/${batch.codes[0]}/void`)).json;
    assert.deepEqual([voided.status, voided.balance], ["void", 0]);
    assert.equal((await admin("POST", "/quorin/gift-card/deliver", { code: batch.codes[0] })).status, 409);
    assert.equal((await admin("POST", `/quorin/gift-card/${batch.codes[0]}/void`)).status, 409);
    assert.equal((await admin("GET", "/quorin/gift-card/GC-NOPE")).status, 404);

    // The reports count the same cards.
    const after = (await admin("GET", "/quorin/reports/overview")).json.giftCards;
    const total = (m: Record<string, number>) => Object.values(m).reduce((a, b) => a + b, 0);
    assert.equal(total(after.byStatus), total(before.byStatus) + 4);
    assert.equal(after.outstandingBalance, before.outstandingBalance + 5000 + 200);
  });

  it("refuses balances below 1, batches over 200, bad currencies", async () => {
    const { admin, operator } = await setup();
    for (const [path, body] of [
      ["/quorin/gift-card/issue", { balance: 0 }],
      ["/quorin/gift-card/issue", { balance: 1.5 }],
      ["/quorin/gift-card/issue", { balance: 10, currency: "US1" }],
      ["/quorin/gift-card/issue-batch", { count: 201, balance: 10 }],
      ["/quorin/gift-card/issue-batch", { count: 0, balance: 10 }],
      ["/quorin/gift-card/deliver", {}],
    ] as const) {
      assert.equal((await admin("POST", path, body)).status, 400, `${path} ${JSON.stringify(body)}`);
    }
    assert.equal((await operator("POST", "/quorin/gift-card/issue", { balance: 10 })).status, 403);
  });

  it("keeps card codes out of the request log", async () => {
    const lines: string[] = [];
    const sim = testSim({ log: (l) => lines.push(l) });
    const token = (await sim.signIn()).access_token;
    const card = (await sim.call("POST", "/quorin/gift-card/issue", { token, body: { balance: 10 } })).json;
    await sim.call("GET", `/quorin/gift-card/${card.code}`, { token });
    await sim.call("POST", `/quorin/gift-card/${card.code}/void`, { token });
    assert.ok(lines.some((l) => l.includes("/quorin/gift-card/***/void")));
    assert.ok(lines.some((l) => l.includes("/quorin/gift-card/issue")));
    assert.equal(lines.filter((l) => l.includes(card.code)).length, 0);
  });
});
