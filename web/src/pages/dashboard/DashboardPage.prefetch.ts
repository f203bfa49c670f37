// The dashboard's first screen, asked for as the visit starts (with a
// signed-in start already at boot): the same reads the page's hooks make for
// the range it opens on, so they find their answers in flight or in.
import type { QueryClient } from "@tanstack/react-query";
import { checklistQueries } from "../../api/checklist";
import { prefetchVisit } from "../../api/query";
import { reportQueries } from "../../api/reports";
// By file, not the kit index: this module loads at a signed-in start beside the layout.
import { presetRange } from "../../kit/dateRange";
import { previousPeriod } from "./period";

export function prefetch(client: QueryClient): void {
  const { from, to } = presetRange("30d");
  const period = { from, to };
  const before = previousPeriod(period);
  prefetchVisit(client, [
    reportQueries.overview(period),
    reportQueries.matchRate(period),
    reportQueries.matchRate(before),
    reportQueries.trend("scans", before),
    reportQueries.live(),
    reportQueries.insights(),
    reportQueries.geo({ level: "country", ...period }),
    reportQueries.summary(),
    checklistQueries.experiences(),
    checklistQueries.campaigns(),
    checklistQueries.credentials(),
  ]);
}
