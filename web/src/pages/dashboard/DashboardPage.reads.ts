// The dashboard's first reads as paths, sent at a signed-in start on the
// dashboard before any library has loaded (shell/earlyReads.ts): the same
// reads as DashboardPage.prefetch.ts, whose requests then take these answers.
// Imports no library.
import { checklistPaths } from "../../api/checklistPaths";
import { reportPaths } from "../../api/reportPaths";
// By file, not the kit index: the kit index loads the UI library.
import { presetRange } from "../../kit/dateRange";
import { previousPeriod } from "./period";

export function firstReads(): string[] {
  const { from, to } = presetRange("30d");
  const period = { from, to };
  const before = previousPeriod(period);
  return [
    reportPaths.overview(period),
    reportPaths.matchRate(period),
    reportPaths.matchRate(before),
    reportPaths.trend("scans", before),
    reportPaths.live(),
    reportPaths.insights(),
    reportPaths.geo({ level: "country", ...period }),
    reportPaths.overview(),
    checklistPaths.experiences,
    checklistPaths.campaigns,
    checklistPaths.credentials,
  ];
}
