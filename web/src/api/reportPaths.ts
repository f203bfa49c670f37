// The reports family's paths, apart from its queries: a page's first reads at
// a signed-in start are built from them before any library has loaded.
import type { DayRangeQuery, ExportQuery, GeoQuery } from "@contract/reports.ts";
import { withQuery } from "./endpoint";

const OVERVIEW = "/quorin/reports/overview";

export const reportPaths = {
  /** The overview of a range, or without one the figures to date. */
  overview: (range?: DayRangeQuery) => (range ? withQuery(OVERVIEW, { from: range.from, to: range.to }) : OVERVIEW),
  matchRate: (range?: DayRangeQuery) => withQuery("/quorin/reports/match-rate", { from: range?.from, to: range?.to }),
  trend: (metric: string, range: DayRangeQuery) =>
    withQuery("/quorin/reports/trend", { metric, from: range.from, to: range.to }),
  live: () => "/quorin/reports/live",
  insights: () => "/quorin/reports/insights",
  geo: (query: GeoQuery) =>
    withQuery("/quorin/reports/geo", {
      level: query.level,
      country: query.country,
      region: query.region,
      from: query.from,
      to: query.to,
    }),
  export: (query: ExportQuery) =>
    withQuery("/quorin/reports/export", { kind: query.kind, metric: query.metric, from: query.from, to: query.to }),
};
