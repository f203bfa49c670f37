/** Date ranges on local calendar dates "YYYY-MM-DD"; `to` is exclusive. */

export type DatePreset = "today" | "7d" | "30d" | "mtd" | "custom";

export interface DateRange {
  preset: DatePreset;
  from: string;
  to: string;
}

export const PRESET_LABELS: Record<Exclude<DatePreset, "custom">, string> = {
  today: "今天",
  "7d": "近 7 天",
  "30d": "近 30 天",
  mtd: "本月至今",
};

export function formatDate(d: Date): string {
  const y = d.getFullYear();
  const m = String(d.getMonth() + 1).padStart(2, "0");
  const day = String(d.getDate()).padStart(2, "0");
  return `${y}-${m}-${day}`;
}

/** Local midnight of a "YYYY-MM-DD" text. */
export function parseDate(s: string): Date {
  const [y = NaN, m = NaN, d = NaN] = s.split("-").map(Number);
  return new Date(y, m - 1, d);
}

/** Calendar arithmetic (not 24 h steps) so clock changes never shift a day. */
export function addDays(s: string, days: number): string {
  const d = parseDate(s);
  d.setDate(d.getDate() + days);
  return formatDate(d);
}

export function presetRange(preset: Exclude<DatePreset, "custom">, now: Date = new Date()): DateRange {
  const today = formatDate(now);
  const tomorrow = addDays(today, 1);
  switch (preset) {
    case "today":
      return { preset, from: today, to: tomorrow };
    case "7d":
      return { preset, from: addDays(tomorrow, -7), to: tomorrow };
    case "30d":
      return { preset, from: addDays(tomorrow, -30), to: tomorrow };
    case "mtd":
      return { preset, from: formatDate(new Date(now.getFullYear(), now.getMonth(), 1)), to: tomorrow };
  }
}

/** A custom range covers start to end inclusive, so `to` is the day after `end`. */
export function customRange(start: string, end: string): DateRange {
  return { preset: "custom", from: start, to: addDays(end, 1) };
}

export function rangeLabel(range: DateRange): string {
  if (range.preset !== "custom") return PRESET_LABELS[range.preset];
  return `${range.from} ~ ${addDays(range.to, -1)}`;
}

export function rangeDays(range: DateRange): number {
  const ms = parseDate(range.to).getTime() - parseDate(range.from).getTime();
  return Math.max(1, Math.round(ms / 86_400_000));
}

/** Whether the custom-range form may be applied. */
export function canApplyCustom(start: string, end: string): boolean {
  return start !== "" && end !== "" && start <= end;
}
