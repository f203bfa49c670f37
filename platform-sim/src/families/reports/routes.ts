// Reports: the read-only aggregations behind the operations dashboard and the
// inspection page, computed on every request from the code platform's own
// codes and scans (../code-platform) and the other domains' records
// (store.ts, seeded by seed.ts), so the figures agree with the pages that list
// them. The figures themselves are computed in aggregate.ts.
//
// Verdict keys (one vocabulary, every answer): each consumer scan is a
// verification judged, per code in time order, as
//   genuine     the code's first scan
//   activated   a later scan of the already activated code
//   suspicious  a later scan that the inspection panel flags (outside the
//               code's authorised channel or region), or one from another
//               country within 30 minutes of the previous scan (the same code
//               in two places at once)
//   invalid     a scan of a code voided before that scan
// `anomalies` are the inspection panel's channel-integrity alerts
// (../audit), so the dashboard and the inspection page count the same list.
//
// Days are local calendar days of the simulator process ("YYYY-MM-DD"); a
// range is [from, to) with `to` exclusive, as the console's date picker sends.
//
// Shapes:
//   GET /quorin/reports/overview?from&to  (period form)
//     { from, to, days, previousFrom, previousTo,
//       period & previous: { newCodes, scans, newProfiles, anomalies, registrations, newSegments,
//                            receipts: { byStatus }, redemptions: { byStatus }, conversions: { byStatus },
//                            verifications: { byVerdict } },
//       cumulative: { codes: { total, byStatus }, profiles, campaigns, giftCards: { outstandingBalance } },
//       series: { codes, scans, profiles, anomalies: [{ day, count }] } }
//   GET /quorin/reports/overview           (summary form, everything to date)
//     { codes: { total, byStatus }, profiles, campaigns, scans,
//       verifications: { byVerdict }, anomalies, giftCards: { byStatus, outstandingBalance },
//       redemptions: { byStatus } }
//   GET /quorin/reports/trend?metric&from&to   { metric, from, to, series: [{ day, count }] }
//   GET /quorin/reports/match-rate[?from&to]   { matchRate, matched, sent, from?, to? }
//   GET /quorin/reports/live                   { last1h, last24h: { kind: count }, recentScans: [{ token, channel, ts }] }
//   GET /quorin/reports/insights               { insights: [{ kind, text }] }
//   GET /quorin/reports/geo?level&country&region&from&to
//     { level, country?, region?, buckets: [{ code, name, count, lat?, lon? }] } (largest first)
//   GET /quorin/reports/export?kind=trend&metric | kind=match-rate, &from&to   CSV text
import type { Context } from "hono";
import type { DayRangeQuery, GeoAnswer, GeoQuery, TrendAnswer } from "../../../../contract/reports.ts";
import { authOf } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, int, readJsonObject, str } from "../../http.ts";
import { Prng } from "../../prng.ts";
import { SEED_IDS } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import {
  TREND_METRICS,
  dailySeries,
  dayRange,
  geoBuckets,
  insights,
  livePulse,
  matchRate,
  matchRateCsv,
  metricTimes,
  parseDay,
  periodOverview,
  summaryOverview,
  trendCsv,
  within,
  type DayRange,
  type TrendMetric,
} from "./aggregate.ts";
import { loyalty } from "../loyalty/store.ts";
import { addScanHistory } from "./seed.ts";
import { facts, reportDomains } from "./store.ts";

const MAX_RANGE_DAYS = 800;

function queryRange(c: Context, required: boolean): DayRange | undefined {
  const from = c.req.query("from") || undefined;
  const to = c.req.query("to") || undefined;
  if (from === undefined && to === undefined) {
    if (required) fail(400, "缺少参数 from 和 to");
    return undefined;
  }
  if (from === undefined || to === undefined) fail(400, "参数 from 和 to 需同时给出");
  const start = parseDay(from);
  const end = parseDay(to);
  if (start === undefined || end === undefined) fail(400, "参数 from、to 需为 YYYY-MM-DD 日期");
  if (from >= to) fail(400, "参数 from 需早于 to(to 不含)");
  const r = dayRange(from, to);
  if (r.days.length > MAX_RANGE_DAYS) fail(400, `区间最长 ${MAX_RANGE_DAYS} 天`);
  return r;
}

/** The equal period before a range: same number of days, ending where it starts. */
// ---- HTTP --------------------------------------------------------------------------

function metricOf(c: Context): TrendMetric {
  const metric = c.req.query("metric") || "scans";
  if (!(TREND_METRICS as readonly string[]).includes(metric)) fail(400, `未知的指标 metric:${metric}`);
  return metric as TrendMetric;
}

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  reportDomains.register(ctx);
  loyalty.register(ctx);
  const F = (c: Context) => facts(ctx, authOf(c).orgId);

  api.get("/quorin/reports/overview", (c) => {
    const r = queryRange(c, false);
    // Gift cards are the loyalty family's records.
    const giftCards = loyalty.of(ctx, authOf(c).orgId).giftCardFigures();
    return c.json(r ? periodOverview(F(c), r, giftCards) : summaryOverview(F(c), giftCards));
  });

  api.get("/quorin/reports/trend", (c) => {
    const metric = metricOf(c);
    const r = queryRange(c, true)!;
    return c.json({
      metric,
      from: r.from,
      to: r.to,
      series: dailySeries(metricTimes(F(c), metric), r),
    } satisfies TrendAnswer & DayRangeQuery);
  });

  api.get("/quorin/reports/match-rate", (c) => c.json(matchRate(F(c), queryRange(c, false))));

  api.get("/quorin/reports/live", (c) => c.json(livePulse(F(c), ctx.now())));

  api.get("/quorin/reports/insights", (c) => c.json(insights(F(c), ctx.now())));

  api.get("/quorin/reports/geo", (c) => {
    const level = c.req.query("level") || "country";
    if (level !== "country" && level !== "region" && level !== "city") fail(400, `未知的层级 level:${level}`);
    const country = c.req.query("country")?.trim().toUpperCase() || undefined;
    const region = c.req.query("region")?.trim() || undefined;
    if (level !== "country" && !country) fail(400, `层级 ${level} 需要参数 country`);
    const r = queryRange(c, false);
    const scans = r ? F(c).scans.filter((s) => within(s.ts, r)) : F(c).scans;
    return c.json({
      level,
      ...(level !== "country" ? { country } : {}),
      ...(level === "city" && region ? { region } : {}),
      buckets: geoBuckets(scans, level, country, region),
    } satisfies GeoAnswer & Pick<GeoQuery, "country" | "region">);
  });

  api.get("/quorin/reports/export", (c) => {
    const kind = c.req.query("kind");
    const r = queryRange(c, true)!;
    let body: string;
    let name: string;
    if (kind === "trend") {
      const metric = metricOf(c);
      body = trendCsv(F(c), metric, r);
      name = `quorin-trend-${metric}-${r.from}_${r.to}.csv`;
    } else if (kind === "match-rate") {
      body = matchRateCsv(F(c), r);
      name = `quorin-match-rate-${r.from}_${r.to}.csv`;
    } else {
      fail(400, `未知的导出类型 kind:${kind ?? ""}`);
    }
    return c.body(body, 200, {
      "Content-Type": "text/csv; charset=utf-8",
      "Content-Disposition": `attachment; filename="${name}"`,
    });
  });
}

/**
 * Test routes: POST /__sim/reports/history { days, perDay, orgId? } adds a
 * scan history (benchmarks: a year of scans). Answers { batchId, scans }.
 */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/reports/history", async (c) => {
    const body = await readJsonObject(c);
    const days = int(body, "days", { min: 1, max: 730 }) ?? 365;
    const perDay = int(body, "perDay", { min: 1, max: 5000 }) ?? 150;
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const seed = int(body, "seed", { min: 0 }) ?? 1;
    const { codes } = codePlatform.of(ctx, orgId);
    const result = addScanHistory(codes, new Prng(seed), {
      now: ctx.now(),
      days,
      perDay,
      idempotencyKey: `sim-history-${days}-${perDay}-${seed}`,
    });
    return c.json(result);
  });
}
