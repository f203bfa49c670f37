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
 * The range's overview, the one answer the whole page waits for. A new range
 * keeps the last figures on screen until its own answer arrives.
 */
export function useOverview(range: DayRangeQuery) {
  return useQuery({ ...reportQueries.overview({ from: range.from, to: range.to }), placeholderData: keepPreviousData });
}

/**
 * Starts every side load of the page at once (fresh on every visit) without
 * the page re-rendering for their answers: each card reads its own answer
 * (`forCard`), so an answer redraws its card, not the whole page.
 */
export function useSideLoads(range: DayRangeQuery) {
  const period = { from: range.from, to: range.to };
  const before = previousPeriod(period);
  const silent = { notifyOnChangeProps: [] as [] };
  useQuery({ ...reportQueries.matchRate(period), ...silent });
  useQuery({ ...reportQueries.matchRate(before), ...silent });
  useQuery({ ...reportQueries.trend("scans", before), ...silent });
  useQuery({ ...reportQueries.live(), ...silent });
  useQuery({ ...reportQueries.insights(), ...silent });
  // The map opens on the world: its answer need not wait for the overview that reveals the card.
  useQuery({ ...reportQueries.geo({ level: "country", ...period }), ...silent });
}

// A card reads what the page's side load fetched; it neither asks again on
// mount nor retries a failed load (nothing is retried behind the user's back).
const forCard = { refetchOnMount: false, retryOnMount: false } as const;

/** This period's and the previous period's match rate (the last ones stay while a new range loads). */
export function useMatchRates(range: DayRangeQuery) {
  const period = { from: range.from, to: range.to };
  const rate = useQuery({ ...reportQueries.matchRate(period), ...forCard, placeholderData: keepPreviousData });
  const previous = useQuery({
    ...reportQueries.matchRate(previousPeriod(period)),
    ...forCard,
    placeholderData: keepPreviousData,
  });
  return { rate: rate.data ?? null, previousRate: previous.data ?? null };
}

/** The previous period's scan series, for the trend's comparison line. */
export function usePreviousTrend(range: DayRangeQuery) {
  const before = previousPeriod({ from: range.from, to: range.to });
  const q = useQuery({
    ...reportQueries.trend("scans", before),
    ...forCard,
    placeholderData: keepPreviousData,
    select: seriesOf,
  });
  return q.data ?? [];
}

/** Live pulse and insights ignore the range. Side loads fail silently: their cards keep their placeholders. */
export function useLivePulse() {
  return useQuery({ ...reportQueries.live(), ...forCard }).data ?? null;
}

export function useInsights() {
  return useQuery({ ...reportQueries.insights(), ...forCard, select: insightsOf }).data ?? null;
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
