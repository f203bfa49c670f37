// The report overview without a range (figures to date), as the inspection
// page reads it. The fetcher belongs to the reports family; until that family
// has query options of its own these live here, under its key prefix, so an
// invalidation of the family reaches them.
import { queryOptions } from "@tanstack/react-query";
import { dict, num, optional, record, checkShape, type Shape } from "@contract/shape.ts";
import { QuorinShapeError } from "@/api/endpoint";
import { getOverviewSummary, type SummaryOverview } from "@/api/reports";

const OVERVIEW = "/quorin/reports/overview";

/** The part of the overview the page renders: the verdict counts and the alert count. */
export const inspectionSummary: Shape<SummaryOverview> = record<SummaryOverview>({
  verifications: optional(record<NonNullable<SummaryOverview["verifications"]>>({ byVerdict: optional(dict(num)) })),
  anomalies: optional(num),
});

// The same key as the reports family gives the summary, so the pages reading it share one answer.
export const summaryKey = ["reports", "summary"] as const;

export const summaryQuery = () =>
  queryOptions({
    queryKey: summaryKey,
    queryFn: async ({ signal }) => {
      const answer: unknown = await getOverviewSummary(signal);
      const problem = checkShape(inspectionSummary, answer);
      if (problem !== null) throw new QuorinShapeError(200, OVERVIEW, problem);
      return answer as SummaryOverview;
    },
  });
