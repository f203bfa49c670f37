import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const token = (await sim.signIn()).access_token;
  const as = (t: string) => ({
    get: (path: string) => sim.call("GET", path, { token: t }),
    post: (path: string, body: unknown = {}) => sim.call("POST", path, { token: t, body }),
    put: (path: string, body: unknown) => sim.call("PUT", path, { token: t, body }),
    del: (path: string) => sim.call("DELETE", path, { token: t }),
  });
  return { sim, ...as(token), as };
}

describe("API keys", () => {
  it("gives the secret once, keeps only its prefix, and caps the scopes at the issuer's own", async () => {
    const { sim, get, post, as } = await setup();
    const issued = await post("/quorin/devportal/api-keys", { scopes: ["quorin:code:read"], mode: "sandbox" });
    assert.equal(issued.status, 201);
    assert.match(issued.json.key, /^qk_test_[A-Za-z0-9]{32}$/);
    const listed = (await get("/quorin/devportal/api-keys")).json.find((k: any) => k.id === issued.json.id);
    assert.deepEqual(
      [listed.mode, listed.status, listed.label, listed.dailyLimit],
      ["sandbox", "active", undefined, null],
    );
    assert.ok(issued.json.key.startsWith(listed.keyPrefix));
    assert.ok(!JSON.stringify((await get("/quorin/devportal/api-keys")).json).includes(issued.json.key));

    // A member who may manage the open platform but holds only quorin:code:create.
    sim.store.membership(SEED_IDS.operator, SEED_IDS.demoOrg)!.scopes.push("quorin:openplatform:manage");
    const operator = as((await sim.signIn("operator")).access_token);
    const beyond = await operator.post("/quorin/devportal/api-keys", {
      scopes: ["quorin:code:create", "quorin:code:read"],
    });
    assert.equal(beyond.status, 403);
    assert.match(beyond.json.message, /超出签发人自身权限:quorin:code:read/);
    assert.equal((await operator.post("/quorin/devportal/api-keys", { scopes: ["quorin:code:create"] })).status, 201);
  });

  it("refuses what cannot be a key or a quota", async () => {
    const { post, put } = await setup();
    const cases: Array<[string, unknown, number]> = [
      ["no scope", { scopes: [] }, 400],
      ["unknown scope", { scopes: ["quorin:agent:act"] }, 400],
      ["scopes not a list", { scopes: "quorin:code:read" }, 400],
      ["unknown mode", { scopes: ["quorin:code:read"], mode: "test" }, 400],
    ];
    for (const [what, body, status] of cases)
      assert.equal((await post("/quorin/devportal/api-keys", body)).status, status, what);
    const { id } = (await post("/quorin/devportal/api-keys", { scopes: ["quorin:code:read"] })).json;
    for (const dailyLimit of [-1, 1.5, "10", null])
      assert.equal(
        (await put(`/quorin/devportal/api-keys/${id}/quota`, { dailyLimit })).status,
        400,
        String(dailyLimit),
      );
    assert.equal((await put(`/quorin/devportal/api-keys/${id}/quota`, { dailyLimit: 50 })).json.dailyLimit, 50);
    assert.equal((await put(`/quorin/devportal/api-keys/${id}/quota`, { dailyLimit: 0 })).json.dailyLimit, null);
  });

  it("revokes a key once; a revoked key takes no quota", async () => {
    const { post, put, del } = await setup();
    const { id } = (await post("/quorin/devportal/api-keys", { scopes: ["quorin:code:read"], label: "x" })).json;
    assert.equal((await del(`/quorin/devportal/api-keys/${id}`)).json.status, "revoked");
    assert.equal((await del(`/quorin/devportal/api-keys/${id}`)).status, 409);
    assert.equal((await put(`/quorin/devportal/api-keys/${id}/quota`, { dailyLimit: 5 })).status, 409);
  });
});

describe("publishable keys", () => {
  it("issues with origins, edits them (empty = any origin) and revokes", async () => {
    const { get, post } = await setup();
    const issued = await post("/quorin/publishable-keys", { allowedOrigins: ["https://Shop.Example.com/"] });
    assert.match(issued.json.key, /^pk_live_/);
    const find = async () => (await get("/quorin/publishable-keys")).json.find((k: any) => k.id === issued.json.id);
    const listed = await find();
    assert.deepEqual(listed.allowedOrigins, ["https://shop.example.com"]);
    assert.ok(listed.keyMasked.includes("…") && !listed.keyMasked.includes(issued.json.key));
    for (const bad of ["shop.example.com", "https://shop.example.com/path", "ftp://x.example.com"])
      assert.equal(
        (await post(`/quorin/publishable-keys/${issued.json.id}/origins`, { allowedOrigins: [bad] })).status,
        400,
        bad,
      );
    assert.equal(
      (await post(`/quorin/publishable-keys/${issued.json.id}/origins`, { allowedOrigins: [] })).status,
      200,
    );
    assert.deepEqual((await find()).allowedOrigins, []);
    assert.equal((await post(`/quorin/publishable-keys/${issued.json.id}/revoke`)).json.status, "revoked");
    assert.equal((await post(`/quorin/publishable-keys/${issued.json.id}/revoke`)).status, 409);
  });
});

describe("webhooks", () => {
  it("a test event really reaches the simulator's receiver and is recorded; a failure is redelivered", async () => {
    const { sim, get, post, put } = await setup();
    const receiver = (await sim.call("GET", "/__sim/webhooks/receiver")).json.url as string;
    const hook = (await post("/quorin/devportal/webhooks", { url: `${receiver}/status/500`, events: ["scan.created"] }))
      .json;
    const failed = await post(`/quorin/devportal/webhooks/${hook.id}/test`);
    assert.deepEqual([failed.json.status, failed.json.statusCode, failed.json.attempts], ["failed", 500, 1]);

    await put(`/quorin/devportal/webhooks/${hook.id}`, { url: `${receiver}/crm`, events: ["scan.created"] });
    const retried = await post(`/quorin/devportal/webhooks/deliveries/${failed.json.id}/retry`);
    assert.deepEqual([retried.json.status, retried.json.statusCode, retried.json.attempts], ["delivered", 200, 2]);
    assert.equal((await post(`/quorin/devportal/webhooks/deliveries/${failed.json.id}/retry`)).status, 409);

    const got = (await sim.call("GET", "/__sim/webhooks/receiver")).json.received.filter(
      (r: any) => r.deliveryId === failed.json.id,
    );
    assert.deepEqual(
      got.map((r: any) => [r.path, r.status, r.eventType, r.body.endpointId]),
      [
        ["/hooks/status/500", 500, "webhook.test", hook.id],
        ["/hooks/crm", 200, "webhook.test", hook.id],
      ],
    );
    const mine = (await get(`/quorin/devportal/webhooks/deliveries?endpointId=${hook.id}`)).json;
    assert.deepEqual(
      mine.map((d: any) => d.id),
      [failed.json.id],
    );
    assert.equal(
      (await get(`/quorin/devportal/webhooks/deliveries?endpointId=${hook.id}&status=failed`)).json.length,
      0,
    );
  });

  it("does not post to addresses outside the simulator, and refuses bad registrations", async () => {
    const { post } = await setup();
    const hook = (
      await post("/quorin/devportal/webhooks", { url: "https://crm.example.com/x", events: ["code.bound"] })
    ).json;
    const d = (await post(`/quorin/devportal/webhooks/${hook.id}/test`)).json;
    assert.deepEqual([d.status, d.statusCode], ["failed", undefined]);
    const cases: Array<[string, unknown]> = [
      ["not a URL", { url: "crm", events: ["scan.created"] }],
      ["not http", { url: "javascript:alert(1)", events: ["scan.created"] }],
      ["no event", { url: "https://a.example.com", events: [] }],
      ["unknown event", { url: "https://a.example.com", events: ["code.eaten"] }],
    ];
    for (const [what, body] of cases) assert.equal((await post("/quorin/devportal/webhooks", body)).status, 400, what);
  });
});
