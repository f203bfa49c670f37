// The dashboard's periods, apart from its other rules: the visit's prefetch
// needs them without the rest of the kit.
// By file, not the kit index: the prefetch loads at a signed-in start beside the layout.
import { addDays, rangeDays } from "../../kit/dateRange";

export interface DayRangeLike {
  from: string;
  to: string;
}

/** The equal period before a range: same length, ending where the range starts. */
export function previousPeriod(range: DayRangeLike): DayRangeLike {
  const days = rangeDays({ preset: "custom", ...range });
  return { from: addDays(range.from, -days), to: range.from };
}
