import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startLoopback, type Answer, type Seen } from "../test/loopback";
import { listCredentialSummaries } from "./checklist";
import {
  exportReport,
  getGeo,
  getInsights,
  getLivePulse,
  getMatchRate,
  getOverviewSummary,
  getPeriodOverview,
  getTrend,
} from "./reports";

const figures = {
  newCodes: 1,
  scans: 2,
  newProfiles: 0,
  anomalies: 0,
  registrations: 0,
  newSegments: 0,
  verifications: { byVerdict: { genuine: 2 } },
};
const ANSWERS: Record<string, unknown> = {
  overview: {
    period: figures,
    previous: figures,
    cumulative: { codes: { total: 5, byStatus: { printed: 5 } }, profiles: 0, campaigns: 0 },
    series: { scans: [{ day: "2026-03-01", count: 2 }] },
  },
  summary: { codes: { total: 5 }, anomalies: 0 },
  "match-rate": { matchRate: 0.5, matched: 1, sent: 2 },
  trend: { metric: "scans", series: [] },
  live: { last1h: {}, last24h: { scan: 3 }, recentScans: [{ token: "t1", channel: "qr", ts: 1 }] },
  insights: { insights: [{ kind: "top_channel", text: "…" }] },
  geo: { level: "city", buckets: [{ code: "US-CA/LA", name: "Los Angeles", count: 1, lat: 34, lon: -118 }] },
  export: "day,scans\n",
};

function answerFor(seen: Seen): Answer {
  const url = new URL(seen.url, "http://x");
  const last = url.pathname.split("/").pop() ?? "";
  const key = last === "overview" && !url.search ? "summary" : last;
  const body = ANSWERS[key];
  return { status: 200, body: typeof body === "string" ? body : JSON.stringify(body) };
}

let next: (seen: Seen) => Answer = answerFor;
let server: Awaited<ReturnType<typeof startLoopback>>;

beforeAll(async () => {
  server = await startLoopback((s) => next(s));
});
afterAll(() => server.close());
beforeEach(() => {
  server.seen.length = 0;
  next = answerFor;
  vi.stubEnv("VITE_API_BASE", `${server.origin}/api/v1`);
  return () => vi.unstubAllEnvs();
});

const march = { from: "2026-03-01", to: "2026-03-31" };

describe("report requests", () => {
  it("address ranges, levels and exports as the platform reads them", async () => {
    await getPeriodOverview(march);
    await getOverviewSummary();
    await getMatchRate(march);
    await getMatchRate();
    await getTrend("scans", march);
    await getLivePulse();
    await getInsights();
    await getGeo({ level: "city", country: "US", region: "US-CA", ...march });
    await getGeo({ level: "country" });
    await expect(exportReport({ kind: "trend", metric: "scans", ...march })).resolves.toBe("day,scans\n");
    expect(server.seen.map((s) => s.url.replace("/api/v1/quorin/reports", ""))).toEqual([
      "/overview?from=2026-03-01&to=2026-03-31",
      "/overview",
      "/match-rate?from=2026-03-01&to=2026-03-31",
      "/match-rate",
      "/trend?metric=scans&from=2026-03-01&to=2026-03-31",
      "/live",
      "/insights",
      "/geo?level=city&country=US&region=US-CA&from=2026-03-01&to=2026-03-31",
      "/geo?level=country",
      "/export?kind=trend&metric=scans&from=2026-03-01&to=2026-03-31",
    ]);
  });

  it.each<[string, () => Promise<unknown>, unknown, string]>([
    ["an overview without figures", () => getPeriodOverview(march), { period: null }, "period: 应为对象"],
    [
      "a geo answer whose buckets are a record",
      () => getGeo({ level: "country" }),
      { buckets: {} },
      "buckets: 应为列表",
    ],
    [
      "recent scans whose token is a record",
      () => getLivePulse(),
      { last1h: {}, last24h: {}, recentScans: [{ token: { t: 1 }, ts: 1 }] },
      "recentScans[0].token: 应为文本",
    ],
    ["a summary whose total is a text", () => getOverviewSummary(), { codes: { total: "5" } }, "codes.total: 应为数字"],
    ["credentials as a record", () => listCredentialSummaries(), {}, "应为列表"],
  ])("%s is refused with where it went wrong", async (_name, call, body, detail) => {
    next = () => ({ status: 200, body: JSON.stringify(body) });
    await expect(call()).rejects.toThrow(`平台答复格式不符`);
    await expect(call()).rejects.toThrow(detail);
  });

  it("a refused export has the short error form", async () => {
    next = () => ({ status: 500, body: "boom" });
    await expect(exportReport({ kind: "match-rate", ...march })).rejects.toThrow(/^quorin API 500$/);
  });
});
