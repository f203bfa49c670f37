import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { SEED_IDS } from "../src/state.ts";
import { DNS_CHECK_MS, TLS_ISSUE_MS } from "../src/families/domains/store.ts";
import { PLATFORM_OPERATOR_SCOPE } from "../src/families/credentials/routes.ts";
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

describe("store connections", () => {
  it("adds a connection unconnected, marks it, gives install addresses for app platforms only", async () => {
    const { get, post, put, del } = await setup();
    const added = (await post("/quorin/integrations", { platform: "woo", shopDomain: " Shop.Example.COM " })).json;
    assert.deepEqual(
      [added.shopDomain, added.status, added.credentialRef],
      ["shop.example.com", "disconnected", undefined],
    );
    assert.equal((await post("/quorin/integrations", { platform: "woo", shopDomain: "shop.example.com" })).status, 409);
    assert.equal((await post("/quorin/integrations", { platform: "ebay", shopDomain: "x.example.com" })).status, 400);
    assert.equal(
      (await put(`/quorin/integrations/${added.id}/status`, { status: "connected" })).json.status,
      "connected",
    );
    assert.equal((await put(`/quorin/integrations/${added.id}/status`, { status: "broken" })).status, 400);
    assert.equal((await del(`/quorin/integrations/${added.id}`)).status, 200);
    assert.ok(!(await get("/quorin/integrations")).json.some((x: any) => x.id === added.id));

    const install = await get("/quorin/apps/shopify/install?shop=brand.myshopify.com");
    assert.match(install.json.url, /^https:\/\/brand\.myshopify\.com\/admin\/oauth\/authorize\?/);
    assert.equal((await get("/quorin/apps/woo/install?shop=brand.example.com")).status, 404);
    assert.equal(
      (await get(`/quorin/apps/shopify/install?shop=${encodeURIComponent("evil.example.com/x?y=")}`)).status,
      400,
    );
  });
});

describe("destination allowlist", () => {
  it("adds manual domains in lower case and removes only manual ones", async () => {
    const { sim, get, post, del, as } = await setup();
    assert.equal((await post("/quorin/allowlist", { domain: "Docs.Brand.Example" })).json.domain, "docs.brand.example");
    assert.equal((await post("/quorin/allowlist", { domain: "docs.brand.example" })).status, 409);
    assert.equal((await post("/quorin/allowlist", { domain: "https://x.example.com/" })).status, 400);
    const list = (await get("/quorin/allowlist")).json;
    const synced = list.find((e: any) => e.source === "site");
    const refused = await del(`/quorin/allowlist/${synced.domain}`);
    assert.equal(refused.status, 403);
    assert.equal((await del("/quorin/allowlist/docs.brand.example")).status, 200);
    assert.equal((await del("/quorin/allowlist/docs.brand.example")).status, 404);
    const operator = as((await sim.signIn("operator")).access_token);
    const manual = list.find((e: any) => e.source === "manual");
    assert.equal((await operator.del(`/quorin/allowlist/${manual.domain}`)).status, 403);
  });
});

describe("platform credentials", () => {
  it("never answers a secret, merges typed fields, tests required ones and deletes own credentials", async () => {
    const { get, post, put, del } = await setup();
    const row = async (p: string) => (await get("/quorin/credentials")).json.find((r: any) => r.platform === p);
    assert.equal((await put("/quorin/credentials/tiktok", { fields: { accessToken: "tt-secret-1" } })).status, 200);
    const tiktok = await row("tiktok");
    assert.equal(tiktok.configured, true);
    assert.ok(!JSON.stringify((await get("/quorin/credentials")).json).includes("tt-secret-1"));
    assert.deepEqual((await post("/quorin/credentials/tiktok/test")).json, {
      ok: false,
      reason: "缺少必填字段:Pixel Code",
    });
    await put("/quorin/credentials/tiktok", { fields: { pixelCode: "C123" } });
    assert.deepEqual((await row("tiktok")).metadata, { pixelCode: "C123" });
    assert.deepEqual((await post("/quorin/credentials/tiktok/test")).json, { ok: true });
    // A platform without a secret field is saved with its plain fields.
    assert.equal((await put("/quorin/credentials/shopify", { fields: { shopDomain: "b.myshopify.com" } })).status, 200);
    const refusals: Array<[string, unknown]> = [
      ["unknown field", { fields: { nope: "x" } }],
      ["nothing typed", { fields: { pixelCode: "  " } }],
      ["bad ldu", { fields: { ldu: "yes" } }],
      ["not an object", { fields: ["x"] }],
    ];
    for (const [what, body] of refusals) assert.equal((await put("/quorin/credentials/meta", body)).status, 400, what);
    assert.equal((await del("/quorin/credentials/tiktok")).status, 200);
    assert.equal((await row("tiktok")).configured, false);
    assert.equal((await put("/quorin/credentials/nowhere", { fields: { a: "b" } })).status, 404);
  });

  it("leaves platform-wide credentials to platform operators", async () => {
    const { sim, get, post, del, as } = await setup();
    const veryfi = (await get("/quorin/credentials")).json.find((r: any) => r.platform === "veryfi");
    assert.equal(veryfi.metadata._scope, "platform");
    assert.equal((await del("/quorin/credentials/veryfi")).status, 403);
    assert.equal((await post("/quorin/credentials/import-env", {})).status, 403);

    sim.store.membership(SEED_IDS.admin, SEED_IDS.demoOrg)!.scopes.push(PLATFORM_OPERATOR_SCOPE);
    const operator = as((await sim.signIn()).access_token);
    process.env.SIM_CREDENTIAL_TIKTOK_PIXEL_CODE = "ENV1";
    process.env.SIM_CREDENTIAL_TIKTOK_ACCESS_TOKEN = "env-secret";
    process.env.SIM_CREDENTIAL_GOOGLE_CUSTOMER_ID = "only-one-field";
    try {
      assert.deepEqual((await operator.post("/quorin/credentials/import-env", {})).json, { imported: ["tiktok"] });
    } finally {
      delete process.env.SIM_CREDENTIAL_TIKTOK_PIXEL_CODE;
      delete process.env.SIM_CREDENTIAL_TIKTOK_ACCESS_TOKEN;
      delete process.env.SIM_CREDENTIAL_GOOGLE_CUSTOMER_ID;
    }
    const tiktok = (await get("/quorin/credentials")).json.find((r: any) => r.platform === "tiktok");
    assert.deepEqual(tiktok.metadata, { pixelCode: "ENV1", _scope: "platform" });
    assert.equal((await operator.del("/quorin/credentials/veryfi")).status, 200);
  });
});

describe("custom domains", () => {
  it("verification and the certificate advance on the clock: pending → verifying → active, or a failure", async () => {
    const { sim, get, post } = await setup();
    const state = async (id: string) => {
      const d = (await get("/quorin/domains")).json.find((x: any) => x.id === id);
      return [d.status, d.tlsStatus];
    };
    const ok = (await post("/quorin/domains", { hostname: "go.brand.example" })).json;
    const noDns = (await post("/quorin/domains", { hostname: "go.brand.invalid" })).json;
    const noTls = (await post("/quorin/domains", { hostname: "notls.brand.example" })).json;
    assert.deepEqual(await state(ok.id), ["pending", "pending"]);
    for (const d of [ok, noDns, noTls])
      assert.equal((await post(`/quorin/domains/${d.id}/verify`)).json.status, "verifying");
    sim.clock.advance(DNS_CHECK_MS - 1);
    assert.deepEqual(await state(ok.id), ["verifying", "pending"]);
    sim.clock.advance(1);
    assert.deepEqual(await state(ok.id), ["active", "verifying"]);
    assert.deepEqual(await state(noDns.id), ["error", "pending"]);
    sim.clock.advance(TLS_ISSUE_MS);
    assert.deepEqual(await state(ok.id), ["active", "active"]);
    assert.deepEqual(await state(noTls.id), ["active", "error"]);
    // A failed certificate is requested again on refresh; a failed check on verify.
    assert.equal((await post(`/quorin/domains/${noTls.id}/refresh`)).json.tlsStatus, "verifying");
    assert.equal((await post(`/quorin/domains/${noDns.id}/verify`)).json.status, "verifying");
  });
});
