import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const as = (token: string) => (method: string, path: string, body?: unknown) =>
    sim.call(method, path, { token, body });
  return {
    sim,
    admin: as((await sim.signIn()).access_token),
    operator: as((await sim.signIn("operator")).access_token),
  };
}

describe("promoters", () => {
  it("registers, disables (no new codes), enables, deletes (commissions stay)", async () => {
    const { sim, admin } = await setup();
    const p = (await admin("POST", "/quorin/promoters", { name: "  测试导购 " })).json;
    assert.deepEqual([p.name, p.status], ["测试导购", "active"]);
    assert.match((await admin("POST", `/quorin/promoters/${p.id}/codes`)).json.code, /^PM-/);
    await admin("PUT", `/quorin/promoters/${p.id}`, { status: "disabled" });
    assert.equal((await admin("POST", `/quorin/promoters/${p.id}/codes`)).status, 409);
    await admin("PUT", `/quorin/promoters/${p.id}`, { status: "active" });
    assert.equal((await admin("POST", `/quorin/promoters/${p.id}/codes`)).status, 200);

    const c = (
      await sim.call("POST", "/__sim/promoters/commission", {
        body: { promoterId: p.id, orderRef: "SO-9", amount: 12.5 },
      })
    ).json;
    await admin("DELETE", `/quorin/promoters/${p.id}`);
    assert.equal((await admin("GET", "/quorin/promoters")).json.filter((x: any) => x.id === p.id).length, 0);
    const kept = (await admin("GET", "/quorin/promoters/commissions/list")).json.find((x: any) => x.id === c.id);
    assert.equal(kept.orderRef, "SO-9");
    assert.equal((await admin("GET", `/quorin/promoters/${p.id}/summary`)).status, 404);
  });

  it("allows exactly the commission steps pending→approved→paid, pending→paid, pending→rejected", async () => {
    const { sim, admin } = await setup();
    const p = (await admin("POST", "/quorin/promoters", { name: "结算" })).json;
    const fresh = async () =>
      (
        await sim.call("POST", "/__sim/promoters/commission", {
          body: { promoterId: p.id, orderRef: "SO", amount: 10 },
        })
      ).json.id as string;
    const step = (id: string, status: string) =>
      admin("POST", `/quorin/promoters/commissions/${id}/status`, { status });
    // Each path: the steps in order and whether each is allowed.
    const paths: Array<Array<[string, number]>> = [
      [
        ["approved", 200],
        ["approved", 409],
        ["rejected", 409],
        ["paid", 200],
        ["approved", 409],
        ["paid", 409],
      ],
      [
        ["paid", 200],
        ["rejected", 409],
      ],
      [
        ["rejected", 200],
        ["paid", 409],
        ["approved", 409],
      ],
      [
        ["pending", 400],
        ["void", 400],
      ],
    ];
    for (const path of paths) {
      const id = await fresh();
      for (const [status, want] of path) assert.equal((await step(id, status)).status, want, `${path} ${status}`);
    }
    const s = (await admin("GET", `/quorin/promoters/${p.id}/summary`)).json;
    assert.deepEqual(s, { total: 40, byStatus: { paid: 20, rejected: 10, pending: 10 } });
    assert.equal((await step("com_nope", "paid")).status, 404);
  });

  it("needs the approve right to settle and a campaign scope to change promoters", async () => {
    const { admin, operator } = await setup();
    const [c] = (await admin("GET", "/quorin/promoters/commissions/list")).json.filter(
      (x: any) => x.status === "pending",
    );
    assert.ok(c, "the seed has a pending commission");
    const denied = await operator("POST", `/quorin/promoters/commissions/${c.id}/status`, { status: "approved" });
    assert.equal(denied.status, 403);
    assert.match(denied.json.message, /quorin:campaign:approve/);
    assert.equal((await operator("POST", "/quorin/promoters", { name: "x" })).status, 403);
    assert.equal((await operator("GET", "/quorin/promoters")).status, 200);
    const listed = (await admin("GET", "/quorin/promoters/commissions/list")).json.find((x: any) => x.id === c.id);
    assert.equal(listed.status, "pending");
  });
});
