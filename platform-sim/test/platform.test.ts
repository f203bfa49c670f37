import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { requireScope, selfService } from "../src/auth.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

describe("product access check", () => {
  test("per seeded user", async () => {
    const sim = testSim();
    const cases: Array<[string, number]> = [
      ["admin", 200],
      ["operator", 200],
      ["noscope", 200],
      ["lapsed", 403],
      ["outsider", 403],
    ];
    for (const [user, status] of cases) {
      const set = await sim.signIn(user);
      const r = await sim.call("GET", "/platform/products/quorin/access", {
        token: set.access_token,
        headers: { "X-Enterprise-Id": set.org_id },
      });
      assert.equal(r.status, status, user);
      if (status === 200) {
        assert.equal(r.json.productId, "quorin");
        assert.equal(r.json.authorized, true);
      } else {
        assert.equal(r.json.message, "当前账号未获授权使用此应用");
        assert.equal(r.json.authorized, false);
      }
    }
  });

  test("a withdrawn grant applies to tokens already issued; unknown products are 404", async () => {
    const sim = testSim();
    const set = await sim.signIn("operator");
    const check = () => sim.call("GET", "/platform/products/quorin/access", { token: set.access_token });
    assert.equal((await check()).status, 200);
    assert.equal(
      (await sim.call("POST", "/__sim/grant", { body: { username: "operator", granted: false } })).status,
      200,
    );
    assert.equal((await check()).status, 403);
    await sim.call("POST", "/__sim/grant", { body: { username: "operator", granted: true } });
    assert.equal((await check()).status, 200);
    assert.equal((await sim.call("GET", "/platform/products/nope/access", { token: set.access_token })).status, 404);
  });
});

describe("token checks on /api/v1", () => {
  test("missing, malformed, forged and expired tokens are 401 with a message", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    const [h, p] = set.access_token.split(".") as [string, string, string];
    const claims = JSON.parse(Buffer.from(p, "base64url").toString());
    const widened = Buffer.from(JSON.stringify({ ...claims, org_id: SEED_IDS.ssoOrg })).toString("base64url");
    const none = Buffer.from(JSON.stringify({ alg: "none", typ: "JWT" })).toString("base64url");
    const cases: Array<[string, Record<string, string>, string]> = [
      ["no header", {}, "未登录或缺少访问令牌"],
      ["not bearer", { Authorization: `Basic ${set.access_token}` }, "未登录或缺少访问令牌"],
      ["garbage", { Authorization: "Bearer abc.def" }, "访问令牌无效"],
      [
        "payload changed",
        { Authorization: `Bearer ${h}.${widened}.${set.access_token.split(".")[2]}` },
        "访问令牌无效",
      ],
      ["alg none", { Authorization: `Bearer ${none}.${p}.` }, "访问令牌无效"],
      ["id token as bearer", { Authorization: `Bearer ${set.id_token}` }, "访问令牌无效"],
    ];
    for (const [name, headers, message] of cases) {
      const r = await sim.call("GET", "/users/me", { headers });
      assert.equal(r.status, 401, name);
      assert.equal(r.json.message, message, name);
    }
    // Query tokens are for event streams only.
    const q = await sim.call("GET", `/users/me?access_token=${set.access_token}`);
    assert.equal(q.status, 401);

    sim.clock.advance(3599_000);
    assert.equal((await sim.call("GET", "/users/me", { token: set.access_token })).status, 200);
    sim.clock.advance(1_000);
    const expired = await sim.call("GET", "/users/me", { token: set.access_token });
    assert.equal(expired.status, 401);
    assert.equal(expired.json.message, "访问令牌已过期");
  });

  test("the test router's clock also expires tokens", async () => {
    const sim = testSim({ accessTtlSeconds: 120 });
    const set = await sim.signIn();
    await sim.call("POST", "/__sim/clock", { body: { advanceMs: 120_000 } });
    assert.equal((await sim.call("GET", "/users/me", { token: set.access_token })).status, 401);
  });

  test("tenancy: X-Enterprise-Id must be the token's organisation", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    const cases: Array<[Record<string, string>, number]> = [
      [{}, 200],
      [{ "X-Enterprise-Id": SEED_IDS.demoOrg }, 200],
      [{ "X-Enterprise-Id": SEED_IDS.ssoOrg }, 403],
      [{ "X-Enterprise-Id": "org_other" }, 403],
    ];
    for (const [headers, status] of cases) {
      const r = await sim.call("GET", "/notifications/unread-count", { token: set.access_token, headers });
      assert.equal(r.status, status, JSON.stringify(headers));
      if (status === 403) assert.match(r.json.message, /X-Enterprise-Id/);
    }
  });

  test("unknown routes answer JSON 404 once signed in", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    const r = await sim.call("GET", "/nothing/here", { token: set.access_token });
    assert.equal(r.status, 404);
    assert.equal(typeof r.json.message, "string");
  });
});

describe("scope helpers", () => {
  // Routes a family would register, added before the first request.
  function simWithWrites() {
    const sim = testSim();
    const api = sim.app.basePath("/api/v1");
    api.post("/t/codes", requireScope("quorin:code:create"), (c) => c.json({ ok: true }));
    api.post("/t/any", requireScope("quorin:code:manage", "quorin:code:create"), (c) => c.json({ ok: true }));
    api.post("/t/forgot", (c) => c.json({ ok: true }));
    api.post("/t/failing", (c) => c.json({ message: "bad" }, 400));
    api.post("/t/self", selfService, (c) => c.json({ ok: true }));
    return sim;
  }

  test("writes need the scope; a write without any check is flagged", async () => {
    const sim = simWithWrites();
    const tokens = {
      admin: (await sim.signIn("admin")).access_token,
      operator: (await sim.signIn("operator")).access_token,
      noscope: (await sim.signIn("noscope")).access_token,
    };
    const cases: Array<[keyof typeof tokens, string, number]> = [
      ["admin", "/t/codes", 200],
      ["operator", "/t/codes", 200],
      ["noscope", "/t/codes", 403],
      ["operator", "/t/any", 200],
      ["noscope", "/t/any", 403],
      ["noscope", "/t/self", 200],
      ["admin", "/t/forgot", 500],
      ["admin", "/t/failing", 400],
    ];
    for (const [who, path, status] of cases) {
      const r = await sim.call("POST", path, { token: tokens[who], body: {} });
      assert.equal(r.status, status, `${who} ${path}`);
      assert.equal(typeof (r.json.message ?? r.json.ok), status === 200 ? "boolean" : "string");
    }
    const refused = await sim.call("POST", "/t/codes", { token: tokens.noscope, body: {} });
    assert.equal(refused.json.message, "权限不足: 需要 quorin:code:create");
    assert.deepEqual(refused.json.requiredScopes, ["quorin:code:create"]);
    assert.equal((await sim.call("POST", "/t/codes", { body: {} })).status, 401);
  });
});

describe("CORS", () => {
  test("preflight from the desktop, the dev server and null origins", async () => {
    const sim = testSim();
    for (const origin of ["quorin://localhost", "http://127.0.0.1:5113", "null"]) {
      const r = await sim.fetch("/api/v1/quorin/codes/batch", {
        method: "OPTIONS",
        headers: {
          Origin: origin,
          "Access-Control-Request-Method": "PATCH",
          "Access-Control-Request-Headers": "authorization,x-enterprise-id,content-type",
        },
      });
      assert.equal(r.status, 204, origin);
      assert.equal(r.headers.get("access-control-allow-origin"), origin);
      assert.equal(r.headers.get("access-control-allow-credentials"), "true");
      const methods = r.headers.get("access-control-allow-methods") ?? "";
      for (const m of ["GET", "POST", "PUT", "PATCH", "DELETE"]) assert.ok(methods.includes(m), m);
      const allowed = (r.headers.get("access-control-allow-headers") ?? "").toLowerCase();
      for (const h of ["authorization", "x-enterprise-id", "content-type"]) assert.ok(allowed.includes(h), h);
    }
  });

  test("answers (also refusals) echo the origin and expose Content-Disposition", async () => {
    const sim = testSim();
    const refused = await sim.fetch("/api/v1/users/me", { headers: { Origin: "quorin://localhost" } });
    assert.equal(refused.status, 401);
    assert.equal(refused.headers.get("access-control-allow-origin"), "quorin://localhost");
    assert.equal(refused.headers.get("access-control-allow-credentials"), "true");
    assert.match(refused.headers.get("access-control-expose-headers") ?? "", /Content-Disposition/i);

    const redirect = await sim.fetch(
      "/api/v1/auth/sso/feishu/authorize?returnTo=quorin%3A%2F%2Flocalhost&slug=northstar",
      { headers: { Origin: "null" }, redirect: "manual" },
    );
    assert.equal(redirect.status, 302);
    assert.equal(redirect.headers.get("access-control-allow-origin"), "null");

    const noOrigin = await sim.fetch("/api/v1/users/me");
    assert.equal(noOrigin.headers.get("access-control-allow-origin"), null);
  });
});

describe("identity and release train", () => {
  const PNG = Buffer.from("89504e470d0a1a0a0000000d4948445200000001000000010806000000", "hex");

  test("users/me describes the member in the token's enterprise", async () => {
    const sim = testSim();
    const set = await sim.signIn();
    const r = await sim.call("GET", "/users/me", { token: set.access_token });
    assert.equal(r.status, 200);
    assert.equal(r.json.id, SEED_IDS.admin);
    assert.equal(r.json.displayName, "林晓");
    assert.equal(r.json.email, "lin.xiao@demo.example");
    assert.equal(r.json.avatarUrl, null);
    assert.equal(r.json.orgId, SEED_IDS.demoOrg);
  });

  test("avatar upload: PNG/JPEG up to 2 MiB, served publicly, replaces the old one", async () => {
    const sim = testSim();
    const token = (await sim.signIn()).access_token;
    const upload = (bytes: Uint8Array, field = "file") => {
      const form = new FormData();
      form.append(field, new Blob([bytes], { type: "image/png" }), "avatar.png");
      return sim.call("POST", "/users/me/avatar", { token, body: form });
    };

    const first = await upload(PNG);
    assert.equal(first.status, 200, JSON.stringify(first.json));
    const path = new URL(first.json.avatarUrl).pathname;
    assert.match(path, /^\/media\/avatars\/[\w-]+$/);
    const img = await sim.fetch(path);
    assert.equal(img.status, 200);
    assert.equal(img.headers.get("content-type"), "image/png");
    assert.deepEqual(Buffer.from(await img.arrayBuffer()), PNG);
    assert.equal((await sim.call("GET", "/users/me", { token })).json.avatarUrl, first.json.avatarUrl);

    const jpeg = await upload(Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10]));
    assert.equal(jpeg.status, 200);
    assert.equal((await sim.fetch(path)).status, 404, "previous upload dropped");

    const cases: Array<[string, Uint8Array, string, number]> = [
      ["gif", Buffer.from("GIF89a\x01\x00", "latin1"), "file", 415],
      ["wrong field", PNG, "image", 400],
      ["too large", Buffer.concat([PNG, Buffer.alloc(2 * 1024 * 1024)]), "file", 413],
    ];
    for (const [name, bytes, field, status] of cases) {
      const r = await upload(bytes, field);
      assert.equal(r.status, status, name);
      assert.equal(typeof r.json.message, "string", name);
    }
    const notMultipart = await sim.call("POST", "/users/me/avatar", { token, body: { file: "x" } });
    assert.equal(notMultipart.status, 400);
  });

  test("avatar preset accepts web images only", async () => {
    const sim = testSim();
    const token = (await sim.signIn("noscope")).access_token;
    const ok = await sim.call("POST", "/users/me/avatar/preset", {
      token,
      body: { presetUrl: "https://avatars.example/p/7.svg" },
    });
    assert.equal(ok.status, 200);
    assert.equal(ok.json.avatarUrl, "https://avatars.example/p/7.svg");
    const desktop = await sim.call("POST", "/users/me/avatar/preset", {
      token,
      body: { presetUrl: "quorin://localhost/avatars/presets/a1.svg" },
    });
    assert.equal(desktop.status, 200);
    for (const presetUrl of [
      "quorin://evil.example/x.svg",
      "javascript:alert(1)",
      "data:image/png;base64,AAAA",
      "relative/path.png",
      "",
      42,
    ]) {
      const r = await sim.call("POST", "/users/me/avatar/preset", { token, body: { presetUrl } });
      assert.equal(r.status, 400, String(presetUrl));
    }
  });

  test("release train per channel", async () => {
    const sim = testSim();
    const token = (await sim.signIn("operator")).access_token;
    const r = await sim.call("GET", "/platform/release-train/current?channel=stable", { token });
    assert.equal(r.status, 200);
    assert.equal(r.json.channel, "stable");
    const desktop = r.json.components.find((c: any) => c.component === "quorin" && c.componentType !== "service");
    assert.equal(desktop.version, "1.4.0");
    assert.equal(desktop.enforcement, "recommended");
    assert.ok(r.json.components.some((c: any) => c.component === "quorin" && c.componentType === "service"));
    assert.equal((await sim.call("GET", "/platform/release-train/current?channel=nightly", { token })).status, 404);
    assert.equal((await sim.call("GET", "/platform/release-train/current")).status, 401);

    await sim.call("PUT", "/__sim/release-train/stable", {
      body: {
        components: [
          {
            component: "quorin",
            componentType: "desktop",
            version: "9.0.0",
            minVersion: "9.0.0",
            enforcement: "optional",
          },
        ],
      },
    });
    const forced = await sim.call("GET", "/platform/release-train/current?channel=stable", { token });
    assert.equal(forced.json.components[0].minVersion, "9.0.0");
  });
});
