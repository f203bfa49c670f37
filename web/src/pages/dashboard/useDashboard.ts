// Queries and actions of the operations dashboard.
import { keepPreviousData, useQueries, useQuery, type UseQueryResult } from "@tanstack/react-query";
import { checklistQueries, type CredentialSummary } from "../../api/checklist";
import {
  exportReport,
  reportQueries,
  type DayRangeQuery,
  type InsightsAnswer,
  type SummaryOverview,
  type TrendAnswer,
} from "../../api/reports";
import { saveText, useAction } from "../../kit";
import { checklistSteps, previousPeriod, type ChecklistStep } from "./logic";

const seriesOf = (t: TrendAnswer) => t.series;
const insightsOf = (a: InsightsAnswer) => a.insights;

/**
 * The range's figures and the side cards. A new range keeps the last figures
 * on screen until its own answers arrive; live pulse and insights ignore the
 * range. Side loads fail silently: their cards keep their placeholders.
 */
export function useDashboard(range: DayRangeQuery) {
  const period = { from: range.from, to: range.to };
  const before = previousPeriod(period);
  const overview = useQuery({ ...reportQueries.overview(period), placeholderData: keepPreviousData });
  const rate = useQuery({ ...reportQueries.matchRate(period), placeholderData: keepPreviousData });
  const previousRate = useQuery({ ...reportQueries.matchRate(before), placeholderData: keepPreviousData });
  const previousTrend = useQuery({
    ...reportQueries.trend("scans", before),
    placeholderData: keepPreviousData,
    select: seriesOf,
  });
  const live = useQuery(reportQueries.live());
  const insights = useQuery({ ...reportQueries.insights(), select: insightsOf });
  return {
    overview,
    rate: rate.data ?? null,
    previousRate: previousRate.data ?? null,
    previousTrend: previousTrend.data ?? [],
    live: live.data ?? null,
    insights: insights.data ?? null,
  };
}

export type ExportKind = "trend" | "match-rate";

/** CSV exports of the range; a failure shows in the page alert. */
export function useExport(range: DayRangeQuery) {
  return useAction({
    run: async (kind: ExportKind) => {
      const days = { from: range.from, to: range.to };
      if (kind === "trend") {
        saveText(await exportReport({ kind, metric: "scans", ...days }), "quorin-trend.csv");
      } else {
        saveText(await exportReport({ kind, ...days }), "quorin-match-rate.csv");
      }
    },
  });
}

const NO_STEPS: ChecklistStep[] = [];

type ChecklistResults = [
  UseQueryResult<SummaryOverview>,
  UseQueryResult<unknown[]>,
  UseQueryResult<unknown[]>,
  UseQueryResult<CredentialSummary[]>,
];

function stepsOf([summary, experiences, campaigns, credentials]: ChecklistResults): ChecklistStep[] {
  // Built once every part has answered; a failed part counts as nothing.
  if (summary.isPending || experiences.isPending || campaigns.isPending || credentials.isPending) return NO_STEPS;
  try {
    return checklistSteps({
      summary: summary.data ?? null,
      experiences: experiences.data ?? null,
      campaigns: campaigns.data ?? null,
      credentials: credentials.data ?? null,
    });
  } catch {
    return NO_STEPS;
  }
}

/** The getting-started steps; empty while loading (the panel shows only with steps). */
export function useChecklist(): ChecklistStep[] {
  return useQueries({
    queries: [
      reportQueries.summary(),
      checklistQueries.experiences(),
      checklistQueries.campaigns(),
      checklistQueries.credentials(),
    ],
    combine: stepsOf,
  });
}
