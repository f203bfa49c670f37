// Reports: read-only aggregations for the operations dashboard; the summary
// overview is also read by the inspection page.
import { queryOptions } from "@tanstack/react-query";
import {
  geoAnswer,
  insightsAnswer,
  livePulse,
  matchRate,
  periodOverview,
  summaryOverview,
  trendAnswer,
  type CountMap,
  type DayCount,
  type DayRangeQuery,
  type ExportQuery,
  type GeoAnswer,
  type GeoBucket,
  type GeoLevel,
  type GeoQuery,
  type Insight,
  type InsightsAnswer,
  type LivePulse,
  type MatchRate,
  type PeriodFigures,
  type PeriodOverview,
  type RecentScan,
  type SummaryOverview,
  type TrendAnswer,
} from "@contract/reports.ts";
import { getJson, getText } from "./endpoint";
import { reportPaths } from "./reportPaths";
import { familyKeys } from "./query";

export type {
  CountMap,
  DayCount,
  DayRangeQuery,
  ExportQuery,
  GeoAnswer,
  GeoBucket,
  GeoLevel,
  GeoQuery,
  Insight,
  InsightsAnswer,
  LivePulse,
  MatchRate,
  PeriodFigures,
  PeriodOverview,
  RecentScan,
  SummaryOverview,
  TrendAnswer,
};

/** GET /quorin/reports/overview?from&to */
export const getPeriodOverview = (range: DayRangeQuery, signal?: AbortSignal) =>
  getJson(reportPaths.overview(range), { signal, shape: periodOverview });

/** GET /quorin/reports/overview (no range) */
export const getOverviewSummary = (signal?: AbortSignal) =>
  getJson(reportPaths.overview(), { signal, shape: summaryOverview });

/** GET /quorin/reports/match-rate, for a range or to date. */
export const getMatchRate = (range?: DayRangeQuery, signal?: AbortSignal) =>
  getJson(reportPaths.matchRate(range), { signal, shape: matchRate });

/** GET /quorin/reports/trend?metric&from&to */
export const getTrend = (metric: string, range: DayRangeQuery, signal?: AbortSignal) =>
  getJson(reportPaths.trend(metric, range), { signal, shape: trendAnswer });

/** GET /quorin/reports/live */
export const getLivePulse = (signal?: AbortSignal) => getJson(reportPaths.live(), { signal, shape: livePulse });

/** GET /quorin/reports/insights */
export const getInsights = (signal?: AbortSignal) => getJson(reportPaths.insights(), { signal, shape: insightsAnswer });

/** GET /quorin/reports/geo?level&country&region&from&to */
export const getGeo = (query: GeoQuery, signal?: AbortSignal) =>
  getJson(reportPaths.geo(query), { signal, shape: geoAnswer });

/** GET /quorin/reports/export: CSV text (short error form). */
export const exportReport = (query: ExportQuery) => getText(reportPaths.export(query));

// Only the dates go into keys, so the same days asked through another preset share an answer.
const days = (range: DayRangeQuery) => ({ from: range.from, to: range.to });

export const reportKeys = {
  ...familyKeys("reports"),
  /** The overview of a range (the dashboard's period figures). */
  overview: (range: DayRangeQuery) => ["reports", "overview", days(range)] as const,
  /** The overview without a range (figures to date: the checklist, the inspection page). */
  summary: () => ["reports", "summary"] as const,
  matchRate: (range?: DayRangeQuery) => ["reports", "match-rate", range ? days(range) : "to-date"] as const,
  trend: (metric: string, range: DayRangeQuery) => ["reports", "trend", metric, days(range)] as const,
  live: () => ["reports", "live"] as const,
  insights: () => ["reports", "insights"] as const,
  geo: (query: GeoQuery) =>
    [
      "reports",
      "geo",
      { level: query.level, country: query.country, region: query.region, from: query.from, to: query.to },
    ] as const,
};

export const reportQueries = {
  overview: (range: DayRangeQuery) =>
    queryOptions({ queryKey: reportKeys.overview(range), queryFn: ({ signal }) => getPeriodOverview(range, signal) }),
  summary: () => queryOptions({ queryKey: reportKeys.summary(), queryFn: ({ signal }) => getOverviewSummary(signal) }),
  matchRate: (range?: DayRangeQuery) =>
    queryOptions({ queryKey: reportKeys.matchRate(range), queryFn: ({ signal }) => getMatchRate(range, signal) }),
  trend: (metric: string, range: DayRangeQuery) =>
    queryOptions({
      queryKey: reportKeys.trend(metric, range),
      queryFn: ({ signal }) => getTrend(metric, range, signal),
    }),
  live: () => queryOptions({ queryKey: reportKeys.live(), queryFn: ({ signal }) => getLivePulse(signal) }),
  insights: () => queryOptions({ queryKey: reportKeys.insights(), queryFn: ({ signal }) => getInsights(signal) }),
  geo: (query: GeoQuery) =>
    queryOptions({ queryKey: reportKeys.geo(query), queryFn: ({ signal }) => getGeo(query, signal) }),
};
