import assert from "node:assert/strict";
import { describe, it } from "node:test";
import * as audience from "../../contract/audience-segments.ts";
import * as campaignShapes from "../../contract/campaigns.ts";
import * as profileShapes from "../../contract/profiles.ts";
import * as receiptShapes from "../../contract/receipts.ts";
import { checkShape, type Shape } from "../../contract/shape.ts";
import { cdp, matches } from "../src/families/cdp/store.ts";
import { codePlatform } from "../src/families/code-platform/store.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const tokens = {
    admin: (await sim.signIn()).access_token,
    marketer: (await sim.signIn("marketer")).access_token,
    operator: (await sim.signIn("operator")).access_token,
  };
  const as = (who: keyof typeof tokens) => (method: string, path: string, body?: unknown) =>
    sim.call(method, path, { token: tokens[who], body });
  return { sim, admin: as("admin"), marketer: as("marketer"), operator: as("operator") };
}

const coupon = { kind: "coupon", discountType: "amount_off", value: 10, threshold: 0, currency: "USD" };

describe("campaigns", () => {
  it("refuses rewards that do not fit the type, percentages above 100 and rules out of order", async () => {
    const { admin } = await setup();
    const cases: Array<[string, Record<string, unknown>]> = [
      ["kind differs from type", { type: "cashback", reward: coupon }],
      ["percent above 100", { type: "coupon", reward: { ...coupon, discountType: "percent", value: 150 } }],
      [
        "cashback percent above 100",
        { type: "cashback", reward: { kind: "cashback", mode: "percent", value: 101, currency: "USD" } },
      ],
      [
        "win rate above 1",
        { type: "lottery", reward: { kind: "lottery", winRate: 1.5, prizes: [{ name: "a", weight: 1 }] } },
      ],
      [
        "start after end",
        { type: "coupon", reward: coupon, rules: { timeWindow: { start: "2026-05-02", end: "2026-05-01" } } },
      ],
      ["daily hours reversed", { type: "coupon", reward: coupon, rules: { timeWindow: { dailyHours: [18, 9] } } }],
      ["lower-case country", { type: "coupon", reward: coupon, rules: { region: { allow: ["us"] } } }],
      ["unknown segment", { type: "coupon", reward: coupon, rules: { audience: { segments: ["seg_nope"] } } }],
    ];
    for (const [what, body] of cases) {
      const r = await admin("POST", "/quorin/campaigns", { name: "x", needsApproval: false, ...body });
      assert.equal(r.status, 400, what);
      assert.equal(typeof r.json.message, "string", what);
    }
  });

  it("goes through approval by another member; self-approval and members without the grant are refused", async () => {
    const { admin, marketer, operator } = await setup();
    const created = await admin("POST", "/quorin/campaigns", {
      name: "大奖抽奖",
      type: "lottery",
      reward: { kind: "lottery", winRate: 0.1, prizes: [{ name: "一等奖", weight: 1 }] },
      needsApproval: true,
      inventoryTotal: 100,
    });
    assert.equal(created.status, 201);
    const id = created.json.id as string;
    const path = `/quorin/campaigns/${id}`;
    const status = async () =>
      ((await admin("GET", "/quorin/campaigns")).json as Array<{ id: string; status: string }>).find((c) => c.id === id)
        ?.status;

    assert.equal((await admin("POST", `${path}/approve`)).status, 409, "a draft is not awaiting approval");
    assert.deepEqual((await admin("POST", `${path}/activate`)).json, { pendingApproval: true });
    assert.equal(await status(), "pending_approval");
    const own = await admin("POST", `${path}/approve`);
    assert.equal(own.status, 403);
    assert.match(own.json.message, /不能审批自己/);
    assert.equal((await operator("POST", `${path}/approve`)).status, 403);
    assert.equal(await status(), "pending_approval");
    assert.equal((await marketer("POST", `${path}/approve`)).status, 200);
    assert.equal(await status(), "active");

    assert.equal((await admin("PUT", path, { name: "改名", reward: coupon, rules: {} })).status, 409, "live is frozen");
    assert.equal((await admin("PUT", `${path}/status`, { status: "paused" })).status, 200);
    // Paused: editable; a reward of another type only with that type.
    assert.equal((await admin("PUT", path, { name: "改名", reward: coupon, rules: {} })).status, 400);
    assert.equal((await admin("PUT", path, { name: "改名", type: "coupon", reward: coupon, rules: {} })).status, 200);
    // Once approved, a relaunch needs no second approval.
    assert.deepEqual((await admin("POST", `${path}/activate`)).json, { pendingApproval: false });
    assert.equal((await admin("PUT", `${path}/status`, { status: "ended" })).status, 200);
    assert.equal((await admin("POST", `${path}/activate`)).status, 409);
    assert.equal((await admin("DELETE", path)).status, 409, "only drafts are deleted");
  });

  it("makes a draft from a playbook with checked parameters", async () => {
    const { admin } = await setup();
    const pbs = (await admin("GET", "/quorin/campaigns/playbooks")).json as Array<{ id: string }>;
    assert.ok(pbs.length >= 3);
    const missing = await admin("POST", "/quorin/campaigns/from-playbook", {
      playbookId: "pb_scan_coupon",
      params: {},
    });
    assert.equal(missing.status, 400);
    const wrong = await admin("POST", "/quorin/campaigns/from-playbook", {
      playbookId: "pb_scan_coupon",
      params: { discount: "10" },
    });
    assert.equal(wrong.status, 400);
    const r = await admin("POST", "/quorin/campaigns/from-playbook", {
      playbookId: "pb_scan_coupon",
      params: { discount: 15, countries: ["us", "GB"], start: "2026-06-01" },
    });
    assert.equal(r.status, 201);
    const made = ((await admin("GET", "/quorin/campaigns")).json as any[]).find((c) => c.id === r.json.id);
    assert.equal(made.status, "draft");
    assert.deepEqual(made.rules, { timeWindow: { start: "2026-06-01" }, region: { allow: ["US", "GB"] } });
  });

  it("lists redemptions of real codes scanned by real profiles", async () => {
    const { sim, admin } = await setup();
    const list = (await admin("GET", "/quorin/campaigns")).json as Array<{ id: string; status: string }>;
    const active = list.find((c) => c.status === "active")!;
    const rows = (await admin("GET", `/quorin/campaigns/${active.id}/redemptions`)).json as any[];
    assert.ok(rows.length > 0);
    const { codes } = codePlatform.of(sim.ctx, SEED_IDS.demoOrg);
    const people = cdp.of(sim.ctx, SEED_IDS.demoOrg);
    for (const r of rows.filter((x) => x.profileId)) {
      assert.ok(codes.scans(r.code).length > 0, "the code was scanned");
      assert.ok(people.profile(r.profileId).codes.includes(r.code), "by that profile");
    }
  });
});

describe("profiles and segments", () => {
  it("serves contact keys only with the profile read grant", async () => {
    const { admin, marketer } = await setup();
    const full = (await admin("GET", "/quorin/profiles")).json as any[];
    const masked = (await marketer("GET", "/quorin/profiles")).json as any[];
    assert.ok(full.some((p) => Object.keys(p.keys).length > 0));
    assert.equal(masked.length, full.length);
    assert.ok(masked.every((p) => Object.keys(p.keys).length === 0));
    assert.deepEqual((await marketer("GET", `/quorin/profiles/${full[0].id}`)).json.keys, {});
  });

  it("materialises a segment by evaluating its rules over the profiles; an edit drops the old count", async () => {
    const { sim, admin, operator } = await setup();
    const rules = {
      tags: { any: ["R5", "R4"], none: ["at_risk"] },
      attrs: [{ path: "lastBasket.itemCount", op: "gte", value: 3 }],
    };
    assert.equal((await operator("POST", "/quorin/segments", { name: "x", rules })).status, 403);
    const bad = await admin("POST", "/quorin/segments", {
      name: "x",
      rules: { attrs: [{ path: "a", op: "gt", value: "3" }] },
    });
    assert.equal(bad.status, 400);
    const created = await admin("POST", "/quorin/segments", { name: "近期大篮子", rules });
    assert.equal(created.status, 201);
    const id = created.json.id as string;
    const people = cdp.of(sim.ctx, SEED_IDS.demoOrg);
    const expected = people.live().filter((p) => {
      const tags = people.tagsOf(p.id);
      return (
        (tags.includes("R5") || tags.includes("R4")) &&
        !tags.includes("at_risk") &&
        (p.attrs.lastBasket as { itemCount: number }).itemCount >= 3
      );
    }).length;
    assert.ok(expected > 0 && expected < people.live().length, "the rule picks some, not all");
    assert.deepEqual((await admin("POST", `/quorin/segments/${id}/materialize`)).json, { count: expected });
    const listed = () =>
      (async () => ((await admin("GET", "/quorin/segments")).json as any[]).find((s) => s.id === id))();
    assert.equal((await listed()).memberCount, expected);
    await admin("PUT", `/quorin/segments/${id}`, { name: "全体" });
    assert.equal((await listed()).memberCount, undefined);
    assert.deepEqual((await admin("POST", `/quorin/segments/${id}/materialize`)).json, { count: people.live().length });
    assert.equal((await admin("DELETE", `/quorin/segments/${id}`)).status, 204);
    assert.equal(await listed(), undefined);
  });

  it("evaluates each operator", () => {
    const p = { id: "p", keys: {}, attrs: { n: 5, s: "a", list: ["x", "y"], deep: { v: 1 } } };
    const cases: Array<[string, unknown, boolean]> = [
      ["eq", 5, true],
      ["eq", "5", true],
      ["ne", 5, false],
      ["gt", 4, true],
      ["gte", 5, true],
      ["lt", 5, false],
      ["lte", 5, true],
      ["in", [1, 5], true],
      ["in", [1, 2], false],
    ];
    for (const [op, value, want] of cases)
      assert.equal(matches({ attrs: [{ path: "n", op, value: value as never }] }, p, []), want, op);
    assert.equal(matches({ attrs: [{ path: "list", op: "contains", value: ["x"] }] }, p, []), true);
    assert.equal(matches({ attrs: [{ path: "list", op: "contains", value: ["x", "z"] }] }, p, []), false);
    assert.equal(matches({ attrs: [{ path: "deep.v", op: "exists" }] }, p, []), true);
    assert.equal(matches({ attrs: [{ path: "deep.w", op: "exists" }] }, p, []), false);
    assert.equal(matches({ tags: { all: ["a", "b"] } }, p, ["a"]), false);
    assert.equal(matches(undefined, p, []), true);
  });

  it("profiles are consumers of real scans; tags, RFM and unmerge change what is read", async () => {
    const { sim, admin } = await setup();
    const { codes } = codePlatform.of(sim.ctx, SEED_IDS.demoOrg);
    const people = cdp.of(sim.ctx, SEED_IDS.demoOrg);
    for (const p of people.profiles) for (const t of p.codes) assert.ok(codes.scans(t).length > 0);

    const parent = people.live().find((p) => people.merges(p.id).mergedIn.length > 0)!;
    const view = (await admin("GET", `/quorin/profiles/${parent.id}/merges`)).json;
    const child = view.mergedIn[0].id as string;
    const before = ((await admin("GET", "/quorin/profiles")).json as any[]).length;
    assert.equal((await admin("POST", `/quorin/profiles/${child}/unmerge`)).status, 200);
    assert.equal(((await admin("GET", "/quorin/profiles")).json as any[]).length, before + 1);
    const after = (await admin("GET", `/quorin/profiles/${parent.id}/merges`)).json;
    assert.equal(after.mergedIn.length, view.mergedIn.length - 1);
    assert.equal(after.log.at(-1).reason, "manual_unmerge");
    assert.equal((await admin("POST", `/quorin/profiles/${child}/unmerge`)).status, 409);

    const tags = `/quorin/segments/tags/${parent.id}`;
    await admin("POST", "/quorin/segments/tags/add", { profileId: parent.id, tag: "手动", source: "manual" });
    assert.ok(((await admin("GET", tags)).json as string[]).includes("手动"));
    assert.equal((await admin("DELETE", `${tags}/${encodeURIComponent("手动")}`)).status, 200);
    assert.ok(!((await admin("GET", tags)).json as string[]).includes("手动"));
    const rfm = (await admin("POST", `/quorin/segments/rfm/${parent.id}/refresh`)).json as string[];
    assert.equal(rfm.length, 3);
    const now = (await admin("GET", tags)).json as string[];
    assert.equal(now.filter((t) => /^[RFM]\d+$/.test(t)).length, 3);
  });
});

describe("receipt review", () => {
  it("decides a receipt once, with the grant; approval pays a redemption and tags the profile", async () => {
    const { sim, admin, marketer } = await setup();
    const queue = (await admin("GET", "/quorin/receipts/review/queue")).json as any[];
    assert.equal(queue.length, 12);
    const [a, b] = queue;
    assert.equal((await marketer("POST", `/quorin/receipts/${a.id}/review`, { decision: "approve" })).status, 403);
    assert.equal((await admin("POST", `/quorin/receipts/${b.id}/review`, { decision: "reject" })).status, 400);
    const beforeRows = ((await admin("GET", `/quorin/campaigns/${a.campaignId}/redemptions`)).json as any[]).length;
    assert.equal((await admin("POST", `/quorin/receipts/${a.id}/review`, { decision: "approve" })).status, 200);
    const again = await admin("POST", `/quorin/receipts/${a.id}/review`, { decision: "approve" });
    assert.equal(again.status, 409);
    assert.match(again.json.message, /已裁决/);
    assert.equal(
      (await admin("POST", `/quorin/receipts/${a.id}/review`, { decision: "reject", reason: "x" })).status,
      409,
    );
    const rows = (await admin("GET", `/quorin/campaigns/${a.campaignId}/redemptions`)).json as any[];
    assert.equal(rows.length, beforeRows + 1, "paid once");
    assert.ok(
      ((await admin("GET", `/quorin/segments/tags/${a.profileId}`)).json as string[]).includes("receipt_verified"),
    );

    assert.equal(
      (await admin("POST", `/quorin/receipts/${b.id}/review`, { decision: "reject", reason: "模糊" })).status,
      200,
    );
    assert.deepEqual(
      (({ status, rejectReason }) => ({ status, rejectReason }))((await admin("GET", `/quorin/receipts/${b.id}`)).json),
      { status: "rejected", rejectReason: "模糊" },
    );
    assert.equal(((await admin("GET", "/quorin/receipts/review/queue")).json as any[]).length, 10);
  });

  it("pages the receipt list by limit and offset, filtered by status", async () => {
    const { admin } = await setup();
    const all = (await admin("GET", "/quorin/receipts?status=review&limit=200")).json as any[];
    const page2 = (await admin("GET", "/quorin/receipts?status=review&limit=9&offset=8")).json as any[];
    assert.deepEqual(
      page2.map((r) => r.id),
      all.slice(8, 17).map((r) => r.id),
    );
    assert.ok(all.every((r) => r.status === "review"));
    assert.equal((await admin("GET", "/quorin/receipts?limit=0")).status, 400);
  });
});

describe("marketing answers fit the console's contract shapes", () => {
  it("seeded and fresh", async () => {
    const { admin } = await setup();
    const get = async (path: string) => (await admin("GET", path)).json;
    const [p] = (await get("/quorin/profiles")) as Array<{ id: string }>;
    const [c] = (await get("/quorin/campaigns")) as Array<{ id: string }>;
    const [r] = (await get("/quorin/receipts")) as Array<{ id: string }>;
    const seg = await admin("POST", "/quorin/segments", { name: "契约分群" });
    const cases: Array<[string, unknown, Shape<unknown>]> = [
      ["/quorin/campaigns", undefined, campaignShapes.campaignList],
      ["/quorin/campaigns/playbooks", undefined, campaignShapes.playbookList],
      [`/quorin/campaigns/${c!.id}/redemptions`, undefined, campaignShapes.redemptionList],
      ["/quorin/profiles", undefined, profileShapes.profileList],
      [`/quorin/profiles/${p!.id}`, undefined, profileShapes.profile],
      [`/quorin/profiles/${p!.id}/intent`, undefined, profileShapes.intentList],
      [`/quorin/profiles/${p!.id}/merges`, undefined, profileShapes.mergeView],
      [`/quorin/segments/tags/${p!.id}`, undefined, audience.tagList],
      ["/quorin/segments", undefined, audience.audienceSegmentList],
      ["/quorin/receipts/review/queue", undefined, receiptShapes.receiptList],
      ["/quorin/receipts", undefined, receiptShapes.receiptList],
      [`/quorin/receipts/${r!.id}`, undefined, receiptShapes.receipt],
    ];
    for (const [path, , shape] of cases) assert.equal(checkShape(shape, await get(path)), null, path);
    assert.equal(
      checkShape(audience.materializeResult, (await admin("POST", `/quorin/segments/${seg.json.id}/materialize`)).json),
      null,
    );
    const made = await admin("POST", `/quorin/campaigns/${c!.id}/activate`);
    assert.ok(made.status === 409 || checkShape(campaignShapes.activateResult, made.json) === null);
  });
});
