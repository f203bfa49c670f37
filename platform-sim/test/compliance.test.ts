import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { isSuppressed } from "../src/families/compliance/store.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const admin = (await sim.signIn()).access_token;
  const as = (token: string) => ({
    list: async () => (await sim.call("GET", "/quorin/suppression", { token })).json as any[],
    optOut: (body: unknown) => sim.call("POST", "/quorin/suppression/opt-out", { token, body }),
    lift: (id: string, reason?: string) =>
      sim.call(
        "DELETE",
        `/quorin/suppression/${encodeURIComponent(id)}${reason === undefined ? "" : `?reason=${encodeURIComponent(reason)}`}`,
        { token },
      ),
    entry: (id: string) => sim.call("GET", `/quorin/suppression/${encodeURIComponent(id)}`, { token }),
  });
  return { sim, admin: as(admin), operator: as((await sim.signIn("operator")).access_token) };
}

describe("suppression list", () => {
  it("opts identifiers out once each, newest first", async () => {
    const { sim, admin } = await setup();
    const before = await admin.list();
    const r = await admin.optOut({ phone: " +86 139-0000-5678 ", reason: "电话要求" });
    assert.equal(r.status, 200);
    assert.equal(r.json.suppressed, 1);
    const [first] = await admin.list();
    assert.deepEqual(
      { type: first.identifierType, value: first.identifierValue, reason: first.reason },
      { type: "phone", value: "+8613900005678", reason: "电话要求" },
    );
    assert.equal(isSuppressed(sim.ctx, SEED_IDS.demoOrg, "phone", "+86 13900005678"), true);

    // Both at once; the phone is already on the list and is not added twice.
    const both = await admin.optOut({ email: "Zoe@Example.com", phone: "+8613900005678" });
    assert.equal(both.json.suppressed, 2);
    const after = await admin.list();
    assert.equal(after.length, before.length + 2);
    assert.ok(after.some((e) => e.identifierType === "email" && e.identifierValue === "zoe@example.com"));
  });

  it("refuses opt-outs without an identifier, malformed ones and members without the scope", async () => {
    const { admin, operator } = await setup();
    for (const body of [
      {},
      { email: "  " },
      { reason: "x" },
      { email: "not-an-address" },
      { phone: "12" },
      { email: 5 },
    ]) {
      const r = await admin.optOut(body);
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.equal(typeof r.json.message, "string");
    }
    const denied = await operator.optOut({ email: "a@example.com" });
    assert.equal(denied.status, 403);
    assert.match(denied.json.message, /quorin:profile:manage/);
  });

  it("lifts an entry only with a reason and keeps the reason in its history", async () => {
    const { admin, operator } = await setup();
    const [entry] = await admin.list();
    for (const reason of [undefined, "", "   "]) assert.equal((await admin.lift(entry.id, reason)).status, 400);
    assert.equal((await operator.lift(entry.id, "同意")).status, 403);
    assert.ok(
      (await admin.list()).some((e) => e.id === entry.id),
      "refused lifts change nothing",
    );

    const lifted = await admin.lift(entry.id, "用户书面同意重新接收 & 已核验");
    assert.equal(lifted.status, 200);
    assert.ok(!(await admin.list()).some((e) => e.id === entry.id));
    const trail = (await admin.entry(entry.id)).json;
    assert.equal(typeof trail.liftedAt, "number");
    assert.deepEqual(
      trail.history.at(-1).action + "|" + trail.history.at(-1).reason + "|" + trail.history.at(-1).by,
      `lifted|用户书面同意重新接收 & 已核验|${SEED_IDS.admin}`,
    );
    assert.equal((await admin.lift(entry.id, "again")).status, 404);
    assert.equal((await admin.lift("sup_missing", "x")).status, 404);
  });
});
