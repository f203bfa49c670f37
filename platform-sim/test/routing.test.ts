import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { EVAL_CASES } from "../../contract/routing/cases.ts";
import { PURPOSES } from "../../contract/routing/model.ts";
import { codePlatform } from "../src/families/code-platform/store.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const token = (await sim.signIn()).access_token;
  const call = (method: string, path: string, body?: unknown) => sim.call(method, path, { token, body });
  return { sim, call };
}

/** Fresh bound codes of the demo enterprise. */
async function boundCodes(call: Awaited<ReturnType<typeof setup>>["call"], count: number): Promise<string[]> {
  const issued = await call("POST", "/quorin/codes/batch", {
    segmentPrefix: "C3",
    count,
    idempotencyKey: crypto.randomUUID(),
    resolutionType: "item",
    ref: "item-routing",
  });
  assert.equal(issued.status, 201, JSON.stringify(issued.json));
  return issued.json.tokens as string[];
}

const scan = (sim: ReturnType<typeof testSim>, body: Record<string, unknown>) =>
  sim.call("POST", "/__sim/codes/scan", { body });

describe("routing rule sets", () => {
  it("the simulation endpoint decides every case of the shared table as the core does", async () => {
    const { call } = await setup();
    for (const c of EVAL_CASES) {
      const kinds = [
        c.default,
        ...c.rules.flatMap((r) => (r.outcome ? [r.outcome] : r.rollout!.splits.map((s) => s.outcome))),
      ].map((o) => o.kind!);
      const purpose = kinds.every((k) => PURPOSES.scan_routing.kinds.includes(k)) ? "scan_routing" : "redemption";
      const made = await call("POST", "/quorin/routing", { name: c.name, purpose, rules: c.rules, default: c.default });
      assert.equal(made.status, 201, `${c.name}: ${JSON.stringify(made.json)}`);
      const sim = await call("POST", `/quorin/routing/${made.json.id}/simulate`, {
        contexts: [{ dims: c.dims, bucketKey: c.bucketKey ?? "" }],
      });
      assert.equal(sim.status, 200);
      const [row] = sim.json;
      assert.deepEqual(
        [row.matchedRuleId, row.outcome.kind, row.context.bucketKey],
        [c.matched, c.kind, c.bucketKey ?? "k"],
        c.name,
      );
    }
  });

  it("draft → edited → published; scans follow the published rules until the next publish; archive withdraws", async () => {
    const { sim, call } = await setup();
    const [t1, t2, t3] = await boundCodes(call, 3);
    const exps = (await call("GET", "/quorin/experiences")).json as any[];
    const spring = exps.find((e) => e.status === "published");
    const body = {
      name: "日文访客",
      purpose: "scan_routing",
      rules: [
        {
          id: "r_ja",
          match: "all",
          conditions: [{ dim: "lang", op: "eq", value: "ja" }],
          outcome: { kind: "redirect", url: "https://shop.brand.example/ja" },
        },
      ],
      default: { kind: "experience", ref: spring.id },
    };
    const made = await call("POST", "/quorin/routing", body);
    assert.deepEqual([made.json.status, made.json.version, made.json.defaultOutcome.kind], ["draft", 1, "experience"]);
    const id = made.json.id;

    // A draft routes nothing yet.
    const before = await sim.fetch(`/q/${t1}`, { headers: { "accept-language": "ja-JP" }, redirect: "manual" });
    assert.equal(before.status, 200);

    assert.equal((await call("POST", `/quorin/routing/${id}/publish`)).json.status, "published");
    const routed = await sim.fetch(`/q/${t2}`, {
      headers: { "accept-language": "ja-JP,ja;q=0.9" },
      redirect: "manual",
    });
    assert.deepEqual([routed.status, routed.headers.get("location")], [302, "https://shop.brand.example/ja"]);
    const decided = await scan(sim, { token: t3, lang: "ja" });
    assert.deepEqual(decided.json.decision.routing, {
      outcome: { kind: "redirect", url: "https://shop.brand.example/ja" },
      matchedRuleId: "r_ja",
      rulesetId: id,
    });
    const other = await scan(sim, { token: t3, lang: "en" });
    assert.equal(other.json.decision.routing.matchedRuleId, null);

    // Saved in place: still published, a new version, the old rules live until the next publish.
    const edited = await call("PUT", `/quorin/routing/${id}`, {
      ...body,
      rules: [{ ...body.rules[0], conditions: [{ dim: "lang", op: "eq", value: "de" }] }],
    });
    assert.deepEqual([edited.json.status, edited.json.version, edited.json.publishedVersion], ["published", 2, 1]);
    assert.equal((await scan(sim, { token: t3, lang: "ja" })).json.decision.routing.matchedRuleId, "r_ja");
    await call("POST", `/quorin/routing/${id}/publish`);
    assert.equal((await scan(sim, { token: t3, lang: "de" })).json.decision.routing.matchedRuleId, "r_ja");
    assert.equal((await scan(sim, { token: t3, lang: "ja" })).json.decision.routing.matchedRuleId, null);

    assert.equal((await call("POST", `/quorin/routing/${id}/archive`)).json.status, "archived");
    assert.equal((await scan(sim, { token: t3, lang: "de" })).json.decision.routing, undefined);
    for (const [method, path, b] of [
      ["PUT", `/quorin/routing/${id}`, body],
      ["POST", `/quorin/routing/${id}/publish`, undefined],
      ["POST", `/quorin/routing/${id}/archive`, undefined],
    ] as const)
      assert.equal((await call(method, path, b)).status, 409, `${method} ${path}`);
  });

  it("refuses invalid sets, redirects off the allowlist (on save and on publish), and gate sets", async () => {
    const { sim, call } = await setup();
    const invalid = await call("POST", "/quorin/routing", {
      name: "x",
      purpose: "scan_routing",
      rules: [{ id: "r1", match: "all", conditions: [], outcome: { kind: "deny" } }],
      default: { kind: "experience", ref: "exp_1" },
    });
    assert.deepEqual(
      [invalid.status, invalid.json.message],
      [400, "请先修正:rules[0]:outcome.kind=deny 不属于 purpose=scan_routing 的允许子集"],
    );

    const open = (url: string) => ({
      name: "跳转",
      purpose: "scan_routing",
      rules: [],
      default: { kind: "redirect", url },
    });
    for (const url of ["https://evil.example/x", "https://brand.example.evil.example/", "javascript:alert(1)"]) {
      const r = await call("POST", "/quorin/routing", open(url));
      assert.equal(r.status, 400, url);
      assert.match(r.json.message, /不在企业目的地白名单内/);
    }
    // A manual entry, added then removed between saving and publishing.
    assert.equal((await call("POST", "/quorin/allowlist", { domain: "late.partner.example" })).status, 201);
    const made = await call("POST", "/quorin/routing", open("https://late.partner.example/x"));
    assert.equal(made.status, 201);
    assert.equal((await call("DELETE", "/quorin/allowlist/late.partner.example")).status, 200);
    const late = await call("POST", `/quorin/routing/${made.json.id}/publish`);
    assert.equal(late.status, 400);
    assert.match(late.json.message, /late\.partner\.example\/x 不在企业目的地白名单内/);

    const ghost = await call("POST", "/quorin/routing", {
      name: "g",
      purpose: "scan_routing",
      rules: [],
      default: { kind: "experience", ref: "exp_nope" },
    });
    assert.equal((await call("POST", `/quorin/routing/${ghost.json.id}/publish`)).status, 400);

    // The gate's own set: listed, never written through routing, and its rights are the gate's.
    const gateSet = ((await call("GET", "/quorin/routing")).json as any[]).find((r) => r.purpose === "access_gate");
    assert.equal(gateSet.status, "published");
    assert.equal(
      (
        await call("POST", "/quorin/routing", {
          ...open("https://brand.example/"),
          purpose: "access_gate",
          default: { kind: "allow" },
        })
      ).status,
      400,
    );
    assert.equal(
      (
        await call("PUT", `/quorin/routing/${gateSet.id}`, {
          name: "x",
          purpose: "access_gate",
          rules: [],
          default: { kind: "allow" },
        })
      ).status,
      409,
    );
    const operator = sim.store.membership(SEED_IDS.operator, SEED_IDS.demoOrg)!;
    operator.scopes.push("quorin:routing:manage", "quorin:routing:configure");
    const op = (await sim.signIn("operator")).access_token;
    const refused = await sim.call("POST", `/quorin/routing/${gateSet.id}/archive`, { token: op });
    assert.equal(refused.status, 403);
    assert.match(refused.json.message, /quorin:accesscontrol:manage/);
    assert.equal((await sim.call("POST", `/quorin/routing/${made.json.id}/archive`, { token: op })).status, 200);
  });
});

describe("access gate", () => {
  const strict = async (call: Awaited<ReturnType<typeof setup>>["call"]) =>
    ((await call("GET", "/quorin/access-control/templates")).json as any).strict;

  it("saving publishes the policy as the gate's rule set; simulation and scans are judged by it", async () => {
    const { sim, call } = await setup();
    const first = (await call("GET", "/quorin/access-control/policy")).json;
    assert.equal(first.policy.template, "relaxed");
    const policy = { ...(await strict(call)), template: "custom" };
    const saved = await call("PUT", "/quorin/access-control/policy", policy);
    assert.equal(saved.status, 200, JSON.stringify(saved.json));
    assert.equal(saved.json.rulesetId, first.rulesetId);
    const set = ((await call("GET", "/quorin/routing")).json as any[]).find((r) => r.id === first.rulesetId);
    assert.equal(set.status, "published");
    assert.ok(set.rules.some((r: any) => r.id === "gate.device.desktop"));

    const verdicts: Array<[Record<string, unknown>, string, string | null]> = [
      [{ ip: "203.0.113.9" }, "deny", "gate.ip.blocklist"],
      [{ ip: "185.220.101.3" }, "deny", "gate.ip.blocklist"],
      [{ ip: "3.15.1.1" }, "deny", "gate.ip.hosting"],
      [
        { ip: "73.1.2.3", geo: { country: "US", timezone: "America/Los_Angeles" }, userTimezone: "Europe/Berlin" },
        "challenge",
        "gate.geo.timezone",
      ],
      [
        { ip: "73.1.2.3", userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0" },
        "deny",
        "gate.device.desktop",
      ],
      [
        { ip: "73.1.2.3", userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) Mobile Safari/604.1", visitCount: 6 },
        "deny",
        "gate.visits.max",
      ],
      [
        { ip: "73.1.2.3", userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) Mobile Safari/604.1", visitCount: 5 },
        "allow",
        null,
      ],
    ];
    for (const [signal, kind, rule] of verdicts) {
      const v = await call("POST", "/quorin/access-control/simulate", signal);
      assert.deepEqual([v.json.outcome.kind, v.json.matchedRuleId], [kind, rule], JSON.stringify(signal));
    }
    const dims = (await call("POST", "/quorin/access-control/simulate", { ip: "3.15.1.1" })).json.dims;
    assert.deepEqual([dims["net.asn"], dims["net.asOrg"], dims["geo.country"]], [16509, "AMAZON-02", "US"]);

    // A scan from a blocked range is stopped and never reaches the code.
    const [token] = await boundCodes(call, 1);
    const blocked = await scan(sim, { token, ip: "203.0.113.9" });
    assert.deepEqual(
      [blocked.json.decision.gate.outcome.kind, blocked.json.decision.gate.matchedRuleId],
      ["deny", "gate.ip.blocklist"],
    );
    assert.equal(blocked.json.scan, undefined);
    assert.equal(codePlatform.of(sim.ctx, SEED_IDS.demoOrg).codes.getCode(token!).status, "assigned");
    const page = await sim.fetch(`/q/${token}`, {
      headers: { "user-agent": "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0" },
    });
    assert.equal(page.status, 403);
    assert.match(await page.text(), /访问受限.*不允许桌面设备/s);

    // Cloaked: blocked visitors are sent to the safe page instead.
    const cloaked = await call("PUT", "/quorin/access-control/policy", {
      ...policy,
      denyAction: { mode: "cloak", cloakUrl: "https://www.brand.example/safe" },
    });
    assert.equal(cloaked.status, 200);
    const away = await sim.fetch(`/q/${token}`, {
      headers: { "user-agent": "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0" },
      redirect: "manual",
    });
    assert.deepEqual([away.status, away.headers.get("location")], [302, "https://www.brand.example/safe"]);

    // Switched off: everyone passes, with no rule matched.
    await call("PUT", "/quorin/access-control/policy", { ...policy, enabled: false });
    const open = await call("POST", "/quorin/access-control/simulate", { ip: "203.0.113.9" });
    assert.deepEqual([open.json.outcome.kind, open.json.matchedRuleId], ["allow", null]);
    assert.equal((await scan(sim, { token, ip: "203.0.113.9" })).json.code.status, "active");
  });

  it("refuses unsound policies: cloak off the allowlist, bad ranges, countries, ASNs, visit limits", async () => {
    const { call } = await setup();
    const base = await strict(call);
    const withIp = (patch: Record<string, unknown>) => ({
      ...base,
      strategies: { ...base.strategies, ipValidation: { ...base.strategies.ipValidation, ...patch } },
    });
    const withGeo = (patch: Record<string, unknown>) => ({
      ...base,
      strategies: { ...base.strategies, geoValidation: { ...base.strategies.geoValidation, ...patch } },
    });
    const bad: Array<[unknown, RegExp]> = [
      [{ ...base, denyAction: { mode: "cloak", cloakUrl: "https://evil.example/" } }, /不在企业目的地白名单内/],
      [{ ...base, denyAction: { mode: "cloak" } }, /跳转目标 URL/],
      [withIp({ blockedIpRanges: ["10.0.0.0/33"] }), /blockedIpRanges 含非法项/],
      [withIp({ allowedIpRanges: ["1.2.3"] }), /allowedIpRanges 含非法项/],
      [withIp({ blockedAsns: [16509, 0] }), /blockedAsns/],
      [withGeo({ allowedCountries: ["USA"] }), /allowedCountries 含非法项/],
      [{ ...base, strategies: { ...base.strategies, visitLimits: { enabled: true, maxVisits: 0 } } }, /maxVisits/],
    ];
    for (const [body, message] of bad) {
      const r = await call("PUT", "/quorin/access-control/policy", body);
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.match(r.json.message, message);
    }
    const fine = await call("PUT", "/quorin/access-control/policy", withGeo({ allowedCountries: ["us", "ca"] }));
    assert.deepEqual(fine.json.policy.strategies.geoValidation.allowedCountries, ["US", "CA"]);
  });

  it("blocklist: validated ranges as uint32, counted with the baseline, only own rows removable", async () => {
    const { sim, call } = await setup();
    const count = async () => (await call("GET", "/quorin/access-control/blocklist/stats")).json.count as number;
    const n = await count();
    for (const start of ["10.0.0.0/33", "300.1.1.1", "1.2.3"])
      assert.equal((await call("POST", "/quorin/access-control/blocklist", { start })).status, 400, start);
    const added = await call("POST", "/quorin/access-control/blocklist", { start: " 198.51.100.0/24 ", label: "测试" });
    assert.equal(added.status, 201);
    assert.deepEqual(
      [added.json.startIp, added.json.endIp, added.json.enterpriseId],
      [3325256704, 3325256959, SEED_IDS.demoOrg],
    );
    assert.equal((await call("POST", "/quorin/access-control/blocklist", { start: "198.51.100.7/24" })).status, 409);
    assert.equal(await count(), n + 1);
    const rows = (await call("GET", "/quorin/access-control/blocklist?limit=500")).json as any[];
    assert.deepEqual(
      rows.map((r) => r.startIp),
      [...rows.map((r) => r.startIp)].sort((a, b) => a - b),
    );
    const platformRow = rows.find((r) => r.enterpriseId === undefined);
    const refused = await call("DELETE", `/quorin/access-control/blocklist/${platformRow.id}`);
    assert.deepEqual([refused.status, refused.json.message], [403, "平台基线区间不可删除"]);

    // Another enterprise's row is unknown here.
    const north = sim.store.core.enterprises.get(SEED_IDS.ssoOrg)!;
    assert.ok(north);
    const { gateOf } = await import("../src/families/access-control/store.ts");
    gateOf(sim.ctx, SEED_IDS.ssoOrg).blocklist.push({
      id: "bl_north",
      startIp: 1,
      endIp: 2,
      enterpriseId: SEED_IDS.ssoOrg,
    });
    assert.equal((await call("DELETE", "/quorin/access-control/blocklist/bl_north")).status, 404);
    assert.equal((await call("DELETE", `/quorin/access-control/blocklist/${added.json.id}`)).status, 204);
    assert.equal(await count(), n);
  });
});
