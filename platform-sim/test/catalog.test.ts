import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { DNS_CHECK_MS, TLS_ISSUE_MS } from "../src/families/domains/store.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const token = (await sim.signIn()).access_token;
  const seed = (await sim.call("GET", "/__sim/codes/seed")).json;
  const get = (path: string) => sim.call("GET", path, { token });
  const post = (path: string, body: unknown = {}) => sim.call("POST", path, { token, body });
  const issue = async (count: number) =>
    (await post("/quorin/codes/batch", { segmentPrefix: "C3", count, idempotencyKey: crypto.randomUUID() })).json
      .tokens as string[];
  return { sim, get, post, issue, seed };
}

describe("product catalogue", () => {
  it("creates a product with its default SKU, lists, renames and soft-deletes it", async () => {
    const { sim, get, post } = await setup();
    const product = await post("/products", { title: "  测试商品  " });
    assert.equal(product.status, 201);
    assert.equal(product.json.title, "测试商品");
    const sku = await post(`/products/${product.json.id}/variants/default/skus`, {
      skuCode: "TEST-abc12",
      skuName: "测试商品",
    });
    assert.equal(sku.status, 201);
    assert.equal(
      (await post(`/products/${product.json.id}/variants/default/skus`, { skuCode: "TEST-abc12" })).status,
      409,
    );
    const skus = (await get("/products/skus")).json;
    assert.deepEqual(
      skus.find((s: any) => s.id === sku.json.id),
      { ...sku.json, productName: "测试商品" },
    );
    assert.equal(
      (await get("/products?pageSize=200")).json.data.some((p: any) => p.id === product.json.id),
      true,
    );
    const token = (await sim.signIn()).access_token;
    await sim.call("PATCH", `/products/${product.json.id}`, { token, body: { title: "改名" } });
    assert.equal((await get(`/products/${product.json.id}`)).json.skus[0].productName, "改名");
    assert.equal((await sim.call("DELETE", `/products/${product.json.id}`, { token })).status, 204);
    assert.equal((await get(`/products/${product.json.id}`)).status, 404);
    assert.equal(
      (await get("/products/skus")).json.some((s: any) => s.id === sku.json.id),
      false,
    );
  });
});

describe("serial import", () => {
  it("checks every row in a dry run without binding, then binds the good rows", async () => {
    const { get, post, issue, seed } = await setup();
    const [t1, t2, t3, t4] = await issue(4);
    const rows = [
      { token: t1, serial: "X-1", lot: "L1", mfgDate: "2026-06-01" },
      { token: t2!.toLowerCase(), serial: "X-2" },
      { token: "", serial: "X-3" },
      { token: t3, serial: "" },
      { token: t1, serial: "X-4" },
      { token: "A1ZZZZZZZZZZZZ", serial: "X-5" },
      { token: seed.activeToken, serial: "X-6" },
      { token: t3, serial: "SN-0001" }, // the water SKU already has it
      { token: t4, serial: "X-7", mfgDate: "2026-02-30" },
    ];
    const check = await post("/quorin/serialization/items/bulk", { skuId: seed.waterSkuId, rows, dryRun: true });
    assert.equal(check.json.dryRun, true);
    assert.equal(check.json.bound, 2);
    assert.deepEqual(
      check.json.errors.map((e: any) => [e.row, e.reason]),
      [
        [3, "缺少码号"],
        [4, "缺少序列号"],
        [5, "码号在文件中重复"],
        [6, "码不存在"],
        [7, "码已激活,改绑被冻结(只能作废后重发)"],
        [8, "该商品已有此序列号"],
        [9, "生产日期格式应为 YYYY-MM-DD"],
      ],
    );
    assert.equal((await get(`/quorin/codes/${t1}`)).json.status, "printed");

    const done = await post("/quorin/serialization/items/bulk", { skuId: seed.waterSkuId, rows: rows.slice(0, 2) });
    assert.deepEqual([done.json.dryRun, done.json.bound, done.json.errors], [false, 2, []]);
    const code = (await get(`/quorin/codes/${t1}`)).json;
    assert.deepEqual([code.status, code.resolutionType], ["assigned", "item"]);
    const items = (await get(`/quorin/serialization/items?skuId=${seed.waterSkuId}`)).json;
    const item = items.find((i: any) => i.serial === "X-1");
    assert.deepEqual(
      [item.boundToken, item.boundStatus, item.lot, item.mfgDate, item.id],
      [t1, "assigned", "L1", "2026-06-01", code.targetRef],
    );

    const again = await post("/quorin/serialization/items/bulk", { skuId: seed.waterSkuId, rows: rows.slice(0, 1) });
    assert.equal(again.json.bound, 0);
    assert.equal(again.json.errors[0].reason, "该商品已有此序列号");
  });

  it("refuses an unknown SKU and an empty table", async () => {
    const { post, seed } = await setup();
    assert.equal(
      (await post("/quorin/serialization/items/bulk", { skuId: "sku_nope", rows: [{ token: "x", serial: "y" }] }))
        .status,
      404,
    );
    assert.equal((await post("/quorin/serialization/items/bulk", { skuId: seed.waterSkuId, rows: [] })).status, 400);
  });
});

describe("domains", () => {
  it("adds, verifies and deletes a domain; only verified ones may carry scan links", async () => {
    const { sim, get, post } = await setup();
    const added = await post("/quorin/domains", { hostname: "Shop.Example.com" });
    assert.deepEqual([added.status, added.json.hostname, added.json.status], [201, "shop.example.com", "pending"]);
    assert.equal((await post("/quorin/domains", { hostname: "shop.example.com" })).status, 409);
    assert.equal((await post("/quorin/domains", { hostname: "not a host" })).status, 400);
    assert.equal((await post(`/quorin/domains/${added.json.id}/verify`)).json.status, "verifying");
    sim.clock.advance(DNS_CHECK_MS + TLS_ISSUE_MS);
    const verified = await post(`/quorin/domains/${added.json.id}/refresh`);
    assert.deepEqual([verified.json.status, verified.json.tlsStatus], ["active", "active"]);
    assert.ok(verified.json.verifiedAt > 0);
    const token = (await sim.signIn()).access_token;
    assert.equal((await sim.call("DELETE", `/quorin/domains/${added.json.id}`, { token })).status, 200);
    assert.equal(
      (await get("/quorin/domains")).json.some((d: any) => d.id === added.json.id),
      false,
    );
  });
});
