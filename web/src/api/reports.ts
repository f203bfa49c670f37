// Reports: read-only aggregations for the operations dashboard. Ranges are
// local calendar dates "YYYY-MM-DD" with `to` exclusive, as the date-range
// picker gives them.
//
// Verdict keys are the four of consumer verification: genuine, activated,
// suspicious, invalid (other keys may appear and are shown as they are).
import { getJson, getText, withQuery } from "./endpoint";

export interface DayRangeQuery {
  from: string;
  to: string;
}

export interface DayCount {
  day: string;
  count: number;
}

export type CountMap = Record<string, number>;

export interface PeriodFigures {
  newCodes: number;
  scans: number;
  newProfiles: number;
  anomalies: number;
  registrations: number;
  newSegments: number;
  receipts?: { byStatus?: CountMap };
  redemptions?: { byStatus?: CountMap };
  conversions?: { byStatus?: CountMap };
  verifications?: { byVerdict?: CountMap };
}

/** GET /quorin/reports/overview with a range. */
export interface PeriodOverview {
  period: PeriodFigures;
  previous: PeriodFigures;
  cumulative: {
    codes: { total: number; byStatus?: CountMap };
    profiles: number;
    campaigns: number;
    giftCards?: { outstandingBalance?: number };
  };
  series: { codes?: DayCount[]; scans?: DayCount[]; profiles?: DayCount[]; anomalies?: DayCount[] };
}

/** GET /quorin/reports/overview without a range: figures to date. */
export interface SummaryOverview {
  codes?: { total?: number; byStatus?: CountMap };
  profiles?: number;
  campaigns?: number;
  scans?: number;
  verifications?: { byVerdict?: CountMap };
  anomalies?: number;
}

export interface MatchRate {
  matchRate: number;
  matched: number;
  sent: number;
}

export interface TrendAnswer {
  metric: string;
  series: DayCount[];
}

export interface LivePulse {
  last1h: CountMap;
  last24h: CountMap;
  recentScans: Array<{ token: string; channel?: string; ts: number | string }>;
}

export interface Insight {
  kind: string;
  text: string;
}

export type GeoLevel = "country" | "region" | "city";

export interface GeoBucket {
  code: string;
  name: string;
  count: number;
  lat?: number;
  lon?: number;
}

export interface GeoAnswer {
  level: GeoLevel;
  buckets: GeoBucket[];
}

export interface GeoQuery extends Partial<DayRangeQuery> {
  level: GeoLevel;
  country?: string;
  region?: string;
}

const OVERVIEW = "/quorin/reports/overview";

/** GET /quorin/reports/overview?from&to */
export const getPeriodOverview = (range: DayRangeQuery, signal?: AbortSignal) =>
  getJson<PeriodOverview>(withQuery(OVERVIEW, { from: range.from, to: range.to }), { signal });

/** GET /quorin/reports/overview (no range) */
export const getOverviewSummary = (signal?: AbortSignal) => getJson<SummaryOverview>(OVERVIEW, { signal });

/** GET /quorin/reports/match-rate, for a range or to date. */
export const getMatchRate = (range?: DayRangeQuery, signal?: AbortSignal) =>
  getJson<MatchRate>(withQuery("/quorin/reports/match-rate", { from: range?.from, to: range?.to }), { signal });

/** GET /quorin/reports/trend?metric&from&to */
export const getTrend = (metric: string, range: DayRangeQuery, signal?: AbortSignal) =>
  getJson<TrendAnswer>(withQuery("/quorin/reports/trend", { metric, from: range.from, to: range.to }), { signal });

/** GET /quorin/reports/live */
export const getLivePulse = (signal?: AbortSignal) => getJson<LivePulse>("/quorin/reports/live", { signal });

/** GET /quorin/reports/insights */
export const getInsights = (signal?: AbortSignal) =>
  getJson<{ insights: Insight[] }>("/quorin/reports/insights", { signal });

/** GET /quorin/reports/geo?level&country&region&from&to */
export const getGeo = (query: GeoQuery, signal?: AbortSignal) =>
  getJson<GeoAnswer>(
    withQuery("/quorin/reports/geo", {
      level: query.level,
      country: query.country,
      region: query.region,
      from: query.from,
      to: query.to,
    }),
    { signal },
  );

export type ExportQuery = ({ kind: "trend"; metric: string } | { kind: "match-rate"; metric?: never }) & DayRangeQuery;

/** GET /quorin/reports/export: CSV text (short error form). */
export const exportReport = (query: ExportQuery) =>
  getText(
    withQuery("/quorin/reports/export", { kind: query.kind, metric: query.metric, from: query.from, to: query.to }),
  );
