import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { CONTAINER_POOL_SIZE } from "../src/families/packages/store.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const admin = (await sim.signIn()).access_token;
  const operator = (await sim.signIn("operator")).access_token;
  const codes = (await sim.call("GET", "/__sim/codes/seed")).json;
  const seed = (await sim.call("GET", "/__sim/packages/seed")).json;
  const as = (token: string) => ({
    get: (path: string) => sim.call("GET", path, { token }),
    post: (path: string, body: unknown = {}) => sim.call("POST", path, { token, body }),
  });
  const a = as(admin);
  const issue = async (count: number) =>
    (await a.post("/quorin/codes/batch", { segmentPrefix: "C3", count, idempotencyKey: crypto.randomUUID() })).json
      .tokens as string[];
  const container = async (level: string) =>
    (await a.post("/quorin/packages/container", { level })).json.token as string;
  const link = (parentToken: string, childTokens: string[], level: string) =>
    a.post("/quorin/packages/link-batch", { parentToken, childTokens, level });
  const children = async (token: string) =>
    (await a.get(`/quorin/packages/${token}/children`)).json.map((n: any) => n.token);
  return { sim, admin: a, operator: as(operator), codes, seed, issue, container, link, children };
}

describe("packaging", () => {
  it("seeds a pallet of two cases and three boxes and answers ancestors nearest first", async () => {
    const { admin, seed, children } = await setup();
    assert.deepEqual(await children(seed.pallet), seed.cases);
    assert.deepEqual(await children(seed.cases[0]), seed.boxes.slice(0, 2));
    const item = seed.items[9];
    const up = (await admin.get(`/quorin/packages/${item.toLowerCase()}/ancestors`)).json;
    assert.deepEqual(up, [
      { token: seed.boxes[2], level: "box" },
      { token: seed.cases[1], level: "case" },
      { token: seed.pallet, level: "pallet" },
    ]);
    const top = (await admin.get(`/quorin/packages/${seed.pallet}/children`)).json[0];
    assert.deepEqual({ level: top.level, childCount: top.childCount }, { level: "case", childCount: 2 });
    assert.equal(typeof top.linkedAt, "number");
    assert.deepEqual((await admin.get(`/quorin/packages/${seed.pallet}/ancestors`)).json, []);
    assert.equal((await admin.get("/quorin/packages/A1ZZZZZZZZZZZZ/ancestors")).status, 404);
  });

  it("creates container codes that are real codes bound to their package", async () => {
    const { admin, container } = await setup();
    const box = await container("box");
    const code = (await admin.get(`/quorin/codes/${box}`)).json;
    assert.equal(code.status, "assigned");
    assert.equal(code.resolutionType, "group");
    assert.notEqual(await container("box"), box);
    assert.equal((await admin.post("/quorin/packages/container", { level: "crate" })).status, 400);
  });

  it("links what it can and names a reason for every code it skipped", async () => {
    const { admin, seed, codes, issue, container, link, children } = await setup();
    const box = await container("box");
    const [t1, t2, t3] = await issue(3);
    const voided = codes.voidToken;
    const r = await link(
      box,
      [t1!, t2!.toLowerCase(), t1!, box, "C3NOSUCHCODE00", voided, seed.items[0], ` ${t3} `],
      "box",
    );
    assert.equal(r.status, 200);
    assert.equal(r.json.linked, 3);
    assert.deepEqual(
      r.json.skipped.map((s: any) => [s.token, s.reason]),
      [
        [t1, "本次提交中重复"],
        [box, "不能装自己"],
        ["C3NOSUCHCODE00", "码不存在"],
        [voided, "码已作废"],
        [seed.items[0], `已装在 ${seed.boxes[0]} 内,请先拆箱`],
      ],
    );
    assert.deepEqual(await children(box), [t1, t2, t3]);

    // Sending a linked child again is refused, never counted twice.
    const again = await link(box, [t1!], "box");
    assert.deepEqual(again.json, { linked: 0, skipped: [{ token: t1, reason: "已在此容器内" }] });
    assert.equal((await children(box)).length, 3);
  });

  it("keeps levels strictly decreasing inward, so nesting can never loop", async () => {
    const { admin, seed, issue, container, link } = await setup();
    const box = await container("box");
    const kase = await container("case");
    const pallet = await container("pallet");
    assert.equal((await link(kase, [box], "case")).json.linked, 1);
    assert.equal((await link(pallet, [kase], "pallet")).json.linked, 1);
    const [loose] = await issue(1);
    const box2 = await container("box");
    const r = await link(box2, [pallet, seed.cases[0], loose!], "box");
    assert.deepEqual(
      r.json.skipped.map((s: any) => s.reason),
      ["托盘不能装进盒", "箱不能装进盒"],
    );
    // A container is used at its own level only.
    const wrong = await link(box, [loose!], "pallet");
    assert.equal(wrong.status, 409);
    // Any code may become a container on first use.
    const [plain, child] = await issue(2);
    assert.equal((await link(plain!, [child!], "box")).json.linked, 1);
    assert.deepEqual((await admin.get(`/quorin/packages/${child}/ancestors`)).json, [{ token: plain, level: "box" }]);
  });

  it("unlinks a direct child only", async () => {
    const { admin, seed, children } = await setup();
    const [box] = seed.boxes;
    const r = await admin.post("/quorin/packages/unlink", { parentToken: seed.cases[0], childToken: seed.items[0] });
    assert.equal(r.status, 404);
    const ok = await admin.post("/quorin/packages/unlink", {
      parentToken: box,
      childToken: seed.items[0].toLowerCase(),
    });
    assert.equal(ok.status, 200);
    assert.deepEqual(await children(box), seed.items.slice(1, 4));
    assert.deepEqual((await admin.get(`/quorin/packages/${seed.items[0]}/ancestors`)).json, []);
  });

  it("refuses writes without a packing scope and validates bodies", async () => {
    const { operator, admin, seed } = await setup();
    const denied = await operator.post("/quorin/packages/link-batch", {
      parentToken: seed.boxes[0],
      childTokens: ["X"],
      level: "box",
    });
    assert.equal(denied.status, 403);
    assert.equal(
      (await operator.post("/quorin/packages/unlink", { parentToken: seed.boxes[0], childToken: seed.items[0] }))
        .status,
      403,
    );
    // The operator may issue codes, so it may draw a container code.
    assert.equal((await operator.post("/quorin/packages/container", { level: "box" })).status, 201);
    const cases: [unknown, number][] = [
      [{ parentToken: seed.boxes[0], childTokens: "X", level: "box" }, 400],
      [{ parentToken: seed.boxes[0], childTokens: [], level: "box" }, 400],
      [{ parentToken: seed.boxes[0], childTokens: [1], level: "box" }, 400],
      [{ parentToken: seed.boxes[0], childTokens: ["X"] }, 400],
      [{ parentToken: "A1ZZZZZZZZZZZZ", childTokens: ["X"], level: "box" }, 404],
    ];
    for (const [body, status] of cases) {
      assert.equal((await admin.post("/quorin/packages/link-batch", body)).status, status, JSON.stringify(body));
    }
  });

  it("draws a new pool batch when the container pool runs dry", async () => {
    const { admin, container } = await setup();
    const before = (await admin.get("/quorin/codes/batches")).json.filter((b: any) => b.segmentPrefix === "PK").length;
    const seen = new Set<string>();
    for (let i = 0; i < CONTAINER_POOL_SIZE; i++) seen.add(await container("box"));
    assert.equal(seen.size, CONTAINER_POOL_SIZE);
    const after = (await admin.get("/quorin/codes/batches")).json.filter((b: any) => b.segmentPrefix === "PK").length;
    assert.equal(after, before + 1);
  });

  it("seeds the same hierarchy on every start with the same seed", async () => {
    const a = await setup();
    const b = await setup();
    assert.deepEqual(a.seed, b.seed);
  });
});
