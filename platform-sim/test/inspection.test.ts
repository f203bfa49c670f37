import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { testSim } from "../src/testing.ts";

async function setup() {
  const sim = testSim();
  const admin = (await sim.signIn()).access_token;
  const operator = (await sim.signIn("operator")).access_token;
  const seed = (await sim.call("GET", "/__sim/codes/seed")).json;
  const as = (token: string) => ({
    get: (path: string) => sim.call("GET", path, { token }),
    post: (path: string, body: unknown = {}) => sim.call("POST", path, { token, body }),
  });
  const a = as(admin);
  const issue = async (count: number) =>
    (await a.post("/quorin/codes/batch", { segmentPrefix: "C3", count, idempotencyKey: crypto.randomUUID() })).json as {
      batchId: string;
      tokens: string[];
    };
  const scan = (token: string, channel: string, geo: Record<string, unknown>) =>
    sim.call("POST", "/__sim/codes/scan", { body: { token, channel, geo } });
  const anomaliesOf = async (token: string) =>
    (await a.get("/quorin/audit-panel/anomalies")).json.filter((x: any) => x.token === token);
  return { sim, admin: a, operator: as(operator), seed, issue, scan, anomaliesOf };
}

describe("inspection panel", () => {
  it("seeds anomalies that agree with the statistics and with the codes' scans", async () => {
    const { admin } = await setup();
    const stats = (await admin.get("/quorin/audit-panel/stats")).json as { kind: string; count: number }[];
    const all = (await admin.get("/quorin/audit-panel/anomalies")).json as any[];
    assert.deepEqual(stats.map((s) => s.kind).sort(), ["amazon_hijack_suspect", "channel_mismatch", "region_mismatch"]);
    assert.equal(
      stats.reduce((n, s) => n + s.count, 0),
      all.length,
    );
    for (const { kind, count } of stats) {
      const filtered = (await admin.get(`/quorin/audit-panel/anomalies?kind=${kind}`)).json;
      assert.equal(filtered.length, count);
      assert.ok(filtered.every((x: any) => x.kind === kind));
    }
    assert.deepEqual(
      all.map((x) => x.ts),
      [...all.map((x) => x.ts)].sort((x, y) => y - x),
    );
    // Every cross-region alert is a real scan of a real code from outside the authorised region.
    const sample = all.filter((x) => x.kind === "region_mismatch").slice(0, 5);
    for (const anomaly of sample) {
      const scans = (await admin.get(`/quorin/codes/${anomaly.token}/scans`)).json as any[];
      const scanned = scans.find((s) => s.ts === anomaly.ts);
      assert.ok(scanned, `no scan behind ${anomaly.id}`);
      assert.equal(anomaly.detail.authorizedRegion, "上海");
      assert.notEqual(scanned.geo.region, "上海");
      assert.equal(anomaly.detail.scanRegion, scanned.geo.region);
    }
  });

  it("raises an alert for each later scan from outside the authorised channel or region", async () => {
    const { sim, admin, issue, scan, anomaliesOf } = await setup();
    const { tokens } = await issue(3);
    const [t1, t2] = tokens as [string, string];
    await scan(t1, "alipay", { cc: "CN", region: "上海" }); // before the authorisation: not counted
    sim.clock.advance(1000);
    const r = await admin.post("/quorin/audit-panel/authorize", {
      tokens: [t1, t2.toLowerCase(), "C3NOSUCHCODE00"],
      authorizedChannel: "amazon-us",
      authorizedRegion: "US",
    });
    assert.deepEqual(r.json, { updated: 2, unknown: ["C3NOSUCHCODE00"] });
    await scan(t1, "AMAZON-US", { cc: "US", region: "CA" }); // matches both (case-insensitive)
    await scan(t1, "tiktok", { cc: "US" });
    await scan(t2, "amazon-us", { cc: "CN", region: "广东" });
    assert.deepEqual(
      (await anomaliesOf(t1)).map((x: any) => [x.kind, x.detail.scanChannel]),
      [["channel_mismatch", "tiktok"]],
    );
    const [region] = await anomaliesOf(t2);
    assert.equal(region.kind, "region_mismatch");
    assert.deepEqual(region.detail, { authorizedRegion: "US", scanRegion: "广东", scanChannel: "amazon-us" });
  });

  it("authorises a whole batch, and a later grant of a field wins over an earlier one", async () => {
    const { admin, issue, scan, anomaliesOf } = await setup();
    const { batchId, tokens } = await issue(4);
    const r = await admin.post("/quorin/audit-panel/authorize", { batchId, authorizedChannel: "wechat" });
    assert.deepEqual(r.json, { updated: 4 });
    // A region-only grant for one code keeps the batch's channel.
    await admin.post("/quorin/audit-panel/authorize", { tokens: [tokens[0]], authorizedRegion: "浙江" });
    await scan(tokens[0]!, "alipay", { region: "江苏" });
    assert.deepEqual((await anomaliesOf(tokens[0]!)).map((x: any) => x.kind).sort(), [
      "channel_mismatch",
      "region_mismatch",
    ]);
    // The batch re-authorised later overrides the code's own channel.
    await admin.post("/quorin/audit-panel/authorize", { tokens: [tokens[1]], authorizedChannel: "alipay" });
    await admin.post("/quorin/audit-panel/authorize", { batchId, authorizedChannel: "douyin" });
    await scan(tokens[1]!, "alipay", {});
    assert.deepEqual(
      (await anomaliesOf(tokens[1]!)).map((x: any) => x.detail.authorizedChannel),
      ["douyin"],
    );
  });

  it("validates authorisations and checks the scope", async () => {
    const { admin, operator, seed } = await setup();
    const cases: [unknown, number][] = [
      [{ batchId: seed.blankBatchId }, 400],
      [{ batchId: seed.blankBatchId, authorizedChannel: "  ", authorizedRegion: "" }, 400],
      [{ batchId: seed.blankBatchId, tokens: ["x"], authorizedRegion: "US" }, 400],
      [{ authorizedRegion: "US" }, 400],
      [{ tokens: [" ", ""], authorizedRegion: "US" }, 400],
      [{ tokens: "a,b", authorizedRegion: "US" }, 400],
      [{ batchId: "B20990101-NONE", authorizedRegion: "US" }, 404],
    ];
    for (const [body, status] of cases) {
      assert.equal((await admin.post("/quorin/audit-panel/authorize", body)).status, status, JSON.stringify(body));
    }
    const denied = await operator.post("/quorin/audit-panel/authorize", {
      batchId: seed.blankBatchId,
      authorizedRegion: "US",
    });
    assert.equal(denied.status, 403);
  });
});

describe("risk events", () => {
  it("lists events newest first with tier and enforcement following the score", async () => {
    const { admin } = await setup();
    const events = (await admin.get("/quorin/risk/events")).json as any[];
    assert.ok(events.length >= 8);
    assert.deepEqual(
      events.map((e) => e.ts),
      [...events.map((e) => e.ts)].sort((a, b) => b - a),
    );
    for (const e of events) {
      const tier = e.score >= 80 ? "high" : e.score >= 50 ? "medium" : "low";
      assert.equal(e.tier, tier);
      assert.equal(e.action, { high: "block", medium: "challenge", low: "allow" }[tier]);
    }
    assert.ok(events.some((e) => e.subjectId === undefined));
    assert.ok(events.some((e) => e.disposition === "blacklist" && e.disposedReason));
  });

  it("disposes of an event once, recording who, when and why", async () => {
    const { sim, admin } = await setup();
    const open = ((await admin.get("/quorin/risk/events")).json as any[]).filter((e) => !e.disposition);
    const [first, second] = open;
    const r = await admin.post(`/quorin/risk/events/${first.id}/dispose`, { action: "escalate" });
    assert.equal(r.status, 200);
    assert.equal(r.json.disposition, "escalate");
    assert.equal(r.json.disposedBy, "林晓");
    assert.equal(r.json.disposedAt, sim.clock.now());
    assert.equal("disposedReason" in r.json, false);
    const again = await admin.post(`/quorin/risk/events/${first.id}/dispose`, { action: "whitelist" });
    assert.equal(again.status, 409);
    const listed = ((await admin.get("/quorin/risk/events")).json as any[]).find((e) => e.id === first.id);
    assert.equal(listed.disposition, "escalate");

    const cases: [unknown, number][] = [
      [{ action: "blacklist" }, 400],
      [{ action: "blacklist", reason: "   " }, 400],
      [{ action: "ban" }, 400],
      [{}, 400],
    ];
    for (const [body, status] of cases) {
      assert.equal(
        (await admin.post(`/quorin/risk/events/${second.id}/dispose`, body)).status,
        status,
        JSON.stringify(body),
      );
    }
    const black = await admin.post(`/quorin/risk/events/${second.id}/dispose`, {
      action: "blacklist",
      reason: " 黄牛 ",
    });
    assert.equal(black.json.disposedReason, "黄牛");
    assert.equal((await admin.post("/quorin/risk/events/rsk_none/dispose", { action: "confirm" })).status, 404);
  });

  it("refuses a disposition without the scope", async () => {
    const { admin, operator } = await setup();
    const [event] = ((await admin.get("/quorin/risk/events")).json as any[]).filter((e) => !e.disposition);
    assert.equal((await operator.post(`/quorin/risk/events/${event.id}/dispose`, { action: "confirm" })).status, 403);
  });
});

describe("SKU static trace", () => {
  it("answers the SKU's origin record in entry order, {} when none, 404 for an unknown SKU", async () => {
    const { admin, seed } = await setup();
    const water = (await admin.get(`/quorin/trace/skus/${seed.waterSkuId}`)).json;
    assert.deepEqual(Object.keys(water).slice(0, 3), ["origin", "manufacturer", "factory"]);
    const skus = (await admin.get("/products/skus")).json as any[];
    const nut = skus.find((s) => s.skuCode === "NUT-DAILY-30");
    assert.deepEqual((await admin.get(`/quorin/trace/skus/${nut.id}`)).json, {});
    assert.equal((await admin.get("/quorin/trace/skus/sku_none")).status, 404);
  });
});
