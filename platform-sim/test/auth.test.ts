import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { SEED_IDS } from "../src/state.ts";
import { jwtPayload, testSim } from "../src/testing.ts";

describe("headless sign-in", () => {
  const cases: Array<{ name: string; body: Record<string, unknown>; status: number; message?: RegExp }> = [
    { name: "right password", body: { companyName: "demo", username: "admin", password: "demo1234" }, status: 200 },
    {
      name: "company by display name, any case, padded",
      body: { companyName: " 启衡演示企业 ", username: "ADMIN", password: "demo1234" },
      status: 200,
    },
    {
      name: "wrong password",
      body: { companyName: "demo", username: "admin", password: "demo12345" },
      status: 401,
      message: /公司名称、用户名或密码错误/,
    },
    {
      name: "unknown user",
      body: { companyName: "demo", username: "nobody", password: "demo1234" },
      status: 401,
      message: /公司名称、用户名或密码错误/,
    },
    {
      name: "unknown company",
      body: { companyName: "acme", username: "admin", password: "demo1234" },
      status: 401,
      message: /公司名称、用户名或密码错误/,
    },
    {
      name: "member without a password of their own",
      body: { companyName: "demo", username: "member01", password: "demo1234" },
      status: 401,
    },
    {
      name: "password with spaces is not trimmed",
      body: { companyName: "demo", username: "admin", password: " demo1234" },
      status: 401,
    },
    { name: "missing fields", body: { companyName: "demo" }, status: 400, message: /请填写公司名称、用户名和密码/ },
    { name: "wrong field type", body: { companyName: "demo", username: 7, password: "demo1234" }, status: 400 },
    {
      name: "SSO-enforced company",
      body: { companyName: "northstar", username: "sso.user", password: "demo1234" },
      status: 403,
      message: /强制 SSO/,
    },
  ];
  for (const tc of cases) {
    test(tc.name, async () => {
      const sim = testSim();
      const r = await sim.call("POST", "/auth/headless-login", { body: { ...tc.body, productId: "quorin" } });
      assert.equal(r.status, tc.status, JSON.stringify(r.json));
      if (tc.message) assert.match(r.json.message, tc.message);
      if (tc.status !== 200) assert.equal(typeof r.json.message, "string");
    });
  }

  test("a body that is not a JSON object is refused with a message", async () => {
    const sim = testSim();
    for (const body of ["not json", "[1,2]", "null"]) {
      const r = await sim.call("POST", "/auth/headless-login", {
        body,
        headers: { "Content-Type": "application/json" },
      });
      assert.equal(r.status, 400);
      assert.equal(typeof r.json.message, "string");
    }
  });

  test("answers the token set the console reads, with real claims", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    assert.equal(set.expires_in, 3600);
    assert.equal(set.org_id, SEED_IDS.demoOrg);
    assert.equal(set.token_type, "Bearer");
    assert.ok(set.refresh_token.length > 20);
    assert.ok(set.scopes.includes("launcher:quorin:read"));
    assert.ok(set.scopes.includes("quorin:code:read"));
    assert.ok(set.scopes.includes("quorin:openplatform:manage"));

    const claims = jwtPayload(set.access_token);
    assert.equal(claims.sub, SEED_IDS.admin);
    assert.equal(claims.org_id, SEED_IDS.demoOrg);
    assert.equal(claims.organization_id, SEED_IDS.demoOrg);
    assert.deepEqual(claims.scopes, set.scopes);
    assert.deepEqual(claims.roles, ["owner", "enterprise_admin"]);
    assert.equal(claims.exp - claims.iat, 3600);
    assert.equal(claims.iat, Math.floor(sim.clock.now() / 1000));
    const header = JSON.parse(Buffer.from(set.access_token.split(".")[0]!, "base64url").toString());
    assert.deepEqual(header, { alg: "HS256", typ: "JWT" });

    const id = jwtPayload(set.id_token);
    assert.equal(id.sub, SEED_IDS.admin);
    assert.equal(id.preferred_username, "admin");
  });

  test("scopes per seeded user", async () => {
    const sim = testSim();
    assert.deepEqual((await sim.signIn("operator")).scopes, ["launcher:quorin:read", "quorin:code:create"]);
    assert.deepEqual((await sim.signIn("noscope")).scopes, ["launcher:quorin:read"]);
    // Without the product scope the console's own sign-in check refuses.
    assert.deepEqual((await sim.signIn("outsider")).scopes, []);
  });

  test("demo credentials come from settings", async () => {
    const sim = testSim({ demo: { company: "acme", user: "boss", password: "s3cret!" } });
    const ok = await sim.call("POST", "/auth/headless-login", {
      body: { companyName: "acme", username: "boss", password: "s3cret!" },
    });
    assert.equal(ok.status, 200);
    const old = await sim.call("POST", "/auth/headless-login", {
      body: { companyName: "demo", username: "admin", password: "demo1234" },
    });
    assert.equal(old.status, 401);
  });

  test("tokens of another simulator start do not verify", async () => {
    const a = testSim();
    const b = testSim();
    const set = await a.signIn();
    assert.equal((await a.call("GET", "/users/me", { token: set.access_token })).status, 200);
    const r = await b.call("GET", "/users/me", { token: set.access_token });
    assert.equal(r.status, 401);
    assert.equal(r.json.message, "访问令牌无效");
  });
});

describe("refresh", () => {
  test("rotates: the new token works once, the old one is refused", async () => {
    const sim = testSim();
    const first = await sim.signIn();
    sim.clock.advance(60_000);
    const r1 = await sim.call("POST", "/auth/refresh", {
      body: { organizationId: SEED_IDS.demoOrg, refreshToken: first.refresh_token },
    });
    assert.equal(r1.status, 200);
    assert.notEqual(r1.json.refresh_token, first.refresh_token);
    assert.notEqual(r1.json.access_token, first.access_token);
    assert.equal(r1.json.org_id, SEED_IDS.demoOrg);
    assert.equal(r1.json.expires_in, 3600);
    assert.deepEqual(r1.json.scopes, first.scopes);
    assert.equal(typeof r1.json.id_token, "string");
    assert.equal(jwtPayload(r1.json.access_token).sub, SEED_IDS.admin);
    // The session chain continues.
    assert.equal(jwtPayload(r1.json.access_token).sid, jwtPayload(first.access_token).sid);

    const reuse = await sim.call("POST", "/auth/refresh", { body: { refreshToken: first.refresh_token } });
    assert.equal(reuse.status, 401);
    assert.equal(typeof reuse.json.message, "string");

    // Reuse does not kill the winner's tokens (console and native may race).
    const r2 = await sim.call("POST", "/auth/refresh", { body: { refreshToken: r1.json.refresh_token } });
    assert.equal(r2.status, 200);
  });

  test("native wire: organizationId present but empty keeps the token's organisation", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    const r = await sim.call("POST", "/auth/refresh", {
      body: { organizationId: "", refreshToken: set.refresh_token },
    });
    assert.equal(r.status, 200);
    assert.equal(r.json.org_id, SEED_IDS.demoOrg);
  });

  test("refusals", async () => {
    const sim = testSim({ refreshTtlSeconds: 600 });
    const set = await sim.signIn();
    const missing = await sim.call("POST", "/auth/refresh", { body: {} });
    assert.equal(missing.status, 401);
    const unknown = await sim.call("POST", "/auth/refresh", { body: { refreshToken: "rt_nope" } });
    assert.equal(unknown.status, 401);

    // A foreign organisation is refused without spending the token.
    const foreign = await sim.call("POST", "/auth/refresh", {
      body: { organizationId: SEED_IDS.ssoOrg, refreshToken: set.refresh_token },
    });
    assert.equal(foreign.status, 403);
    assert.equal((await sim.call("POST", "/auth/refresh", { body: { refreshToken: set.refresh_token } })).status, 200);

    const other = await sim.signIn();
    sim.clock.advance(601_000);
    const expired = await sim.call("POST", "/auth/refresh", { body: { refreshToken: other.refresh_token } });
    assert.equal(expired.status, 401);
    assert.match(expired.json.message, /过期/);
  });

  test("logout with the bearer token revokes the session's refresh token; without one it still succeeds", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    const bare = await sim.call("POST", "/auth/logout");
    assert.equal(bare.status, 204);
    const out = await sim.call("POST", "/auth/logout", { token: set.access_token });
    assert.equal(out.status, 204);
    const r = await sim.call("POST", "/auth/refresh", { body: { refreshToken: set.refresh_token } });
    assert.equal(r.status, 401);
    const junk = await sim.call("POST", "/auth/logout", {
      body: "{broken",
      headers: { "Content-Type": "application/json" },
    });
    assert.equal(junk.status, 204);
  });
});

describe("single sign-on", () => {
  test("enforce status per company", async () => {
    const sim = testSim();
    const cases: Array<[string, unknown]> = [
      ["northstar", { enforced: true, provider: "feishu" }],
      ["北辰集团", { enforced: true, provider: "feishu" }],
      ["demo", { enforced: false, provider: null }],
      ["no-such-company", { enforced: false, provider: null }],
    ];
    for (const [company, want] of cases) {
      const r = await sim.call("GET", `/auth/sso/enforce-status?company=${encodeURIComponent(company)}`);
      assert.equal(r.status, 200);
      assert.deepEqual(r.json, want, company);
    }
    assert.equal((await sim.call("GET", "/auth/sso/enforce-status")).status, 400);
  });

  test("authorize redirects only to allow-listed origins", async () => {
    const sim = testSim({ ssoReturnOrigins: ["https://console.example"] });
    const go = (provider: string, returnTo: string, slug = "northstar") =>
      sim.fetch(
        `/api/v1/auth/sso/${provider}/authorize?returnTo=${encodeURIComponent(returnTo)}&slug=${encodeURIComponent(slug)}&app=quorin`,
        {
          redirect: "manual",
        },
      );

    for (const returnTo of ["quorin://localhost", "http://127.0.0.1:5113", "https://console.example/login"]) {
      const r = await go("feishu", returnTo);
      assert.equal(r.status, 302, returnTo);
      const loc = new URL(r.headers.get("location")!);
      assert.equal(loc.searchParams.get("provider"), "feishu");
      assert.equal(loc.searchParams.get("slug"), "northstar");
      assert.equal(loc.searchParams.get("app"), "quorin");
      assert.ok(r.headers.get("location")!.startsWith(returnTo));
    }
    const refused: Array<[string, string, string, number]> = [
      ["feishu", "https://evil.example", "northstar", 400],
      ["feishu", "https://console.example.evil.example", "northstar", 400],
      ["feishu", "javascript:alert(1)", "northstar", 400],
      ["feishu", "not a url", "northstar", 400],
      ["github", "quorin://localhost", "northstar", 400],
      ["wecom", "quorin://localhost", "", 400],
      ["dingtalk", "quorin://localhost", "nowhere", 404],
    ];
    for (const [provider, returnTo, slug, status] of refused) {
      const r = await go(provider, returnTo, slug);
      assert.equal(r.status, status, `${provider} ${returnTo} ${slug}`);
      assert.equal(r.headers.get("location"), null);
      assert.equal(typeof ((await r.json()) as { message: unknown }).message, "string");
    }
  });
});
