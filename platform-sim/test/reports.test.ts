import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { addDays, dayKey, dayRange, judgeScans, previousRange } from "../src/families/reports/aggregate.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

const MIN = 60_000;

async function setup() {
  const sim = testSim();
  const token = (await sim.signIn()).access_token;
  const get = (path: string) => sim.call("GET", path, { token });
  const today = dayKey(sim.clock.now());
  const range = (days: number) => `from=${addDays(today, 1 - days)}&to=${addDays(today, 1)}`;
  return { sim, token, get, today, range };
}

describe("report ranges", () => {
  const cases: Array<[string, string, string, string]> = [
    // from, to, previous from, previous to
    ["2024-06-01", "2024-06-08", "2024-05-25", "2024-06-01"],
    ["2024-03-01", "2024-03-31", "2024-01-31", "2024-03-01"], // across February of a leap year
    ["2024-06-12", "2024-06-13", "2024-06-11", "2024-06-12"],
    ["2025-01-01", "2025-03-02", "2024-11-02", "2025-01-01"], // 60 days
  ];
  for (const [from, to, pf, pt] of cases) {
    it(`previous period of [${from}, ${to})`, () => {
      const prev = previousRange(dayRange(from, to));
      assert.deepEqual([prev.from, prev.to], [pf, pt]);
      assert.equal(prev.days.length, dayRange(from, to).days.length);
    });
  }

  it("refuses malformed ranges with the platform's error shape", async () => {
    const { get } = await setup();
    for (const q of [
      "from=2024-06-01",
      "from=2024-06-10&to=2024-06-01",
      "from=2024-02-30&to=2024-03-02",
      "from=20240601&to=20240602",
      "from=2020-01-01&to=2024-01-01",
    ]) {
      const r = await get(`/quorin/reports/overview?${q}`);
      assert.equal(r.status, 400, q);
      assert.equal(typeof r.json.message, "string");
    }
    assert.equal((await get("/quorin/reports/trend?metric=scans")).status, 400);
    assert.equal((await get("/quorin/reports/trend?metric=bogus&from=2024-06-01&to=2024-06-02")).status, 400);
  });
});

describe("verdicts", () => {
  const scan = (ts: number, cc?: string) => ({ id: `s${ts}`, ts, ...(cc ? { geo: { cc } } : {}) });
  const cases: Array<[string, ReturnType<typeof scan>[], number | undefined, number[], string[]]> = [
    [
      "first then repeats",
      [scan(3 * MIN, "CN"), scan(1 * MIN, "CN"), scan(90 * MIN, "US")],
      undefined,
      [],
      ["genuine", "activated", "activated"],
    ],
    [
      "same code abroad within 30 minutes",
      [scan(0, "CN"), scan(20 * MIN, "US"), scan(25 * MIN, "US")],
      undefined,
      [],
      ["genuine", "suspicious", "activated"],
    ],
    [
      "scans after voiding",
      [scan(0, "CN"), scan(10 * MIN, "CN"), scan(20 * MIN, "CN")],
      10 * MIN,
      [],
      ["genuine", "invalid", "invalid"],
    ],
    ["voided before any scan", [scan(5 * MIN), scan(6 * MIN)], 0, [], ["invalid", "invalid"]],
    [
      "flagged by the inspection panel",
      [scan(0, "CN"), scan(60 * MIN, "CN")],
      undefined,
      [60 * MIN],
      ["genuine", "suspicious"],
    ],
  ];
  for (const [name, scans, voidedAt, flagged, expected] of cases) {
    it(name, () => {
      const judged = judgeScans("T", scans, voidedAt, (ts) => flagged.includes(ts));
      assert.deepEqual(
        judged.map((s) => s.verdict),
        expected,
      );
      assert.deepEqual(
        judged.map((s) => s.ts),
        [...scans].map((s) => s.ts).sort((a, b) => a - b),
      );
    });
  }
});

describe("overview", () => {
  it("agrees with the code platform and the inspection panel", async () => {
    const { sim, token, get, range } = await setup();
    const before = (await get(`/quorin/reports/overview?${range(7)}`)).json;
    const issued = await sim.call("POST", "/quorin/codes/batch", {
      token,
      body: {
        segmentPrefix: "A1",
        count: 12,
        idempotencyKey: crypto.randomUUID(),
        resolutionType: "sku",
        ref: "sku_x",
      },
    });
    assert.equal(issued.status, 201);
    const [t1, t2] = issued.json.tokens;
    for (const [t, geo] of [
      [t1, { cc: "CN", region: "浙江", city: "杭州" }],
      [t1, { cc: "US", region: "California", regionCode: "US-CA", city: "Los Angeles" }],
      [t2, { cc: "CN" }],
    ] as const) {
      assert.equal(
        (await sim.call("POST", "/__sim/codes/scan", { body: { token: t, channel: "wechat", geo } })).status,
        200,
      );
    }
    const after = (await get(`/quorin/reports/overview?${range(7)}`)).json;
    assert.equal(after.period.newCodes - before.period.newCodes, 12);
    assert.equal(after.period.scans - before.period.scans, 3);
    const v = (o: any, k: string) => o.period.verifications.byVerdict[k] ?? 0;
    // t1 twice in two countries at the same minute: its second scan is suspicious.
    assert.equal(v(after, "genuine") - v(before, "genuine"), 2);
    assert.equal(v(after, "suspicious") - v(before, "suspicious"), 1);
    assert.equal(
      after.series.scans.reduce((n: number, p: any) => n + p.count, 0),
      after.period.scans,
    );
    assert.equal(after.series.scans.length, 7);
    assert.equal(after.previousTo, after.from);

    // Cumulative codes are the batch list's own figures.
    const batches = (await get("/quorin/codes/batches")).json as any[];
    const total = batches.reduce((n, b) => n + b.count, 0);
    assert.equal(after.cumulative.codes.total, total);
    for (const s of ["printed", "assigned", "active", "void"]) {
      assert.equal(
        after.cumulative.codes.byStatus[s],
        batches.reduce((n, b) => n + b.byStatus[s], 0),
        s,
      );
    }

    const summary = (await get("/quorin/reports/overview")).json;
    const verdicts = Object.values(summary.verifications.byVerdict) as number[];
    assert.equal(
      verdicts.reduce((a, b) => a + b, 0),
      summary.scans,
    );
    assert.deepEqual(
      Object.keys(summary.verifications.byVerdict).filter(
        (k) => !["genuine", "activated", "suspicious", "invalid"].includes(k),
      ),
      [],
    );
    assert.equal(summary.anomalies, (await get("/quorin/audit-panel/anomalies")).json.length);
    assert.equal(summary.codes.total, total);
  });

  it("keeps enterprises apart", async () => {
    const { sim } = await setup();
    // That enterprise signs in through SSO only: mint its member's token directly.
    const user = sim.store.core.users.get(SEED_IDS.ssoUser)!;
    const other = sim.ctx.tokens.issue(user, sim.store.membership(user.id, SEED_IDS.ssoOrg)!).access_token;
    const r = (await sim.call("GET", "/quorin/reports/overview", { token: other })).json;
    assert.equal(r.scans, 0);
    assert.equal(r.profiles, 0);
    assert.deepEqual(r.verifications.byVerdict, {});
  });
});

describe("geo, live, insights and exports", () => {
  it("drills from countries to regions to cities without mixing levels", async () => {
    const { get, range } = await setup();
    const countries = (await get(`/quorin/reports/geo?level=country&${range(60)}`)).json;
    assert.equal(countries.level, "country");
    const us = countries.buckets.find((b: any) => b.code === "US");
    assert.ok(us && us.count > 0);
    const counts = countries.buckets.map((b: any) => b.count);
    assert.deepEqual(
      counts,
      [...counts].sort((a: number, b: number) => b - a),
    );

    const regions = (await get(`/quorin/reports/geo?level=region&country=us&${range(60)}`)).json;
    assert.equal(regions.country, "US");
    assert.ok(regions.buckets.every((b: any) => b.code.startsWith("US-")));
    assert.equal(
      regions.buckets.reduce((n: number, b: any) => n + b.count, 0),
      us.count,
    );

    const ca = regions.buckets.find((b: any) => b.code === "US-CA");
    const cities = (await get(`/quorin/reports/geo?level=city&country=US&region=US-CA&${range(60)}`)).json;
    assert.equal(
      cities.buckets.reduce((n: number, b: any) => n + b.count, 0),
      ca.count,
    );
    assert.ok(cities.buckets.every((b: any) => typeof b.lat === "number" && typeof b.lon === "number"));

    const cn = (await get(`/quorin/reports/geo?level=region&country=CN&${range(60)}`)).json;
    assert.ok(cn.buckets.some((b: any) => b.code === "CN-ZJ" && b.name === "浙江"));

    assert.equal((await get("/quorin/reports/geo?level=region")).status, 400);
    assert.equal((await get("/quorin/reports/geo?level=street&country=US")).status, 400);
  });

  it("pulses the last hour and day and lists at most 12 recent scans, newest first", async () => {
    const { sim, get } = await setup();
    const seed = (await sim.call("GET", "/__sim/codes/seed")).json;
    const before = (await get("/quorin/reports/live")).json;
    await sim.call("POST", "/__sim/codes/scan", { body: { token: seed.activeToken, channel: "tiktok" } });
    const live = (await get("/quorin/reports/live")).json;
    assert.equal(live.last1h.scan, (before.last1h.scan ?? 0) + 1);
    assert.ok(live.last24h.scan >= live.last1h.scan);
    assert.ok(live.recentScans.length <= 12);
    assert.deepEqual(live.recentScans[0], { token: seed.activeToken, channel: "tiktok", ts: sim.clock.now() });
    const ts = live.recentScans.map((s: any) => s.ts);
    assert.deepEqual(
      ts,
      [...ts].sort((a: number, b: number) => b - a),
    );
  });

  it("gives deterministic insights with the linked kinds", async () => {
    const a = await setup();
    const b = await setup();
    const ia = (await a.get("/quorin/reports/insights")).json.insights;
    assert.deepEqual(ia, (await b.get("/quorin/reports/insights")).json.insights);
    for (const kind of ["new_profiles", "match_rate", "top_channel"])
      assert.ok(
        ia.some((i: any) => i.kind === kind),
        kind,
      );
  });

  it("exports the trend and the match rate as CSV matching the JSON answers", async () => {
    const { sim, token, range } = await setup();
    const res = await sim.fetch(`/api/v1/quorin/reports/export?kind=trend&metric=scans&${range(7)}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    assert.equal(res.status, 200);
    assert.match(res.headers.get("content-type") ?? "", /^text\/csv/);
    const lines = (await res.text()).trimEnd().split("\n");
    const trend = (await sim.call("GET", `/quorin/reports/trend?metric=scans&${range(7)}`, { token })).json;
    assert.equal(lines[0], "day,scans");
    assert.deepEqual(
      lines.slice(1),
      trend.series.map((p: any) => `${p.day},${p.count}`),
    );

    const rate = (await sim.call("GET", `/quorin/reports/match-rate?${range(7)}`, { token })).json;
    const mr = (await sim.call("GET", `/quorin/reports/export?kind=match-rate&${range(7)}`, { token })).json as string;
    const rows = mr.trimEnd().split("\n");
    assert.equal(rows[0], "day,sent,matched,matchRate");
    assert.equal(rows.length, 1 + 7 + 1);
    assert.equal(rows.at(-1), `total,${rate.sent},${rate.matched},${rate.matchRate.toFixed(4)}`);
    assert.equal((await sim.call("GET", `/quorin/reports/export?kind=pie&${range(7)}`, { token })).status, 400);
  });

  it("adds a scan history through the test router", async () => {
    const { sim, get, range } = await setup();
    const before = (await get(`/quorin/reports/overview?${range(365)}`)).json.period.scans;
    const r = await sim.call("POST", "/__sim/reports/history", { body: { days: 365, perDay: 20 } });
    assert.equal(r.status, 200);
    assert.ok(r.json.scans > 365 * 10);
    const after = (await get(`/quorin/reports/overview?${range(366)}`)).json.period.scans;
    assert.ok(after - before >= r.json.scans * 0.99, `${after} - ${before} vs ${r.json.scans}`);
  });
});
