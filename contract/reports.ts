// Reports: read-only aggregations behind the operations dashboard (the
// summary overview also feeds the inspection page). Ranges are local calendar
// dates "YYYY-MM-DD" with `to` exclusive, as the date-range picker gives them.
//
// Verdict keys are the four of consumer verification: genuine, activated,
// suspicious, invalid (other keys may appear and are shown as they are).
import { dict, list, num, optional, record, str, time, type Shape } from "./shape.ts";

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
  giftCards?: { byStatus?: CountMap; outstandingBalance?: number };
  redemptions?: { byStatus?: CountMap };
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

export interface RecentScan {
  token: string;
  channel?: string;
  ts: number | string;
}

export interface LivePulse {
  last1h: CountMap;
  last24h: CountMap;
  recentScans: RecentScan[];
}

export interface Insight {
  kind: string;
  text: string;
}

export interface InsightsAnswer {
  insights: Insight[];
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

/** GET /quorin/reports/export: "trend" needs a metric. */
export type ExportQuery = ({ kind: "trend"; metric: string } | { kind: "match-rate"; metric?: never }) & DayRangeQuery;

// ---- shapes: what the dashboard draws from each answer ----------------------------

const counts = optional(dict(num));
const dayCount: Shape<DayCount> = record<DayCount>({ day: str, count: num });
const series = optional(list(dayCount));

const periodFigures: Shape<PeriodFigures> = record<PeriodFigures>({
  newCodes: num,
  scans: num,
  newProfiles: num,
  anomalies: num,
  registrations: num,
  newSegments: num,
  receipts: optional(record({ byStatus: counts })),
  redemptions: optional(record({ byStatus: counts })),
  conversions: optional(record({ byStatus: counts })),
  verifications: optional(record({ byVerdict: counts })),
});

export const periodOverview: Shape<PeriodOverview> = record<PeriodOverview>({
  period: periodFigures,
  previous: periodFigures,
  cumulative: record<PeriodOverview["cumulative"]>({
    codes: record({ total: num, byStatus: counts }),
    profiles: num,
    campaigns: num,
    giftCards: optional(record({ outstandingBalance: optional(num) })),
  }),
  series: record({ codes: series, scans: series, profiles: series, anomalies: series }),
});

// What its readers use, each figure optional: the checklist counts codes and
// profiles, the inspection page shows the verdicts and the alert count, the
// loyalty page the gift cards and redemptions.
export const summaryOverview: Shape<SummaryOverview> = record<SummaryOverview>({
  codes: optional(record({ total: optional(num), byStatus: counts })),
  profiles: optional(num),
  verifications: optional(record({ byVerdict: counts })),
  anomalies: optional(num),
  giftCards: optional(record({ byStatus: counts, outstandingBalance: optional(num) })),
  redemptions: optional(record({ byStatus: counts })),
});

export const matchRate: Shape<MatchRate> = record<MatchRate>({ matchRate: num, matched: num, sent: num });

export const trendAnswer: Shape<TrendAnswer> = record<TrendAnswer>({ series: list(dayCount) });

export const livePulse: Shape<LivePulse> = record<LivePulse>({
  last1h: dict(num),
  last24h: dict(num),
  recentScans: list(record<RecentScan>({ token: str, channel: optional(str), ts: time })),
});

export const insightsAnswer: Shape<InsightsAnswer> = record<InsightsAnswer>({
  insights: list(record<Insight>({ kind: str, text: str })),
});

export const geoAnswer: Shape<GeoAnswer> = record<GeoAnswer>({
  buckets: list(record<GeoBucket>({ code: str, name: str, count: num, lat: optional(num), lon: optional(num) })),
});
