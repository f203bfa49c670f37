// Pure rules of the dashboard: period comparison, change chips, trend folding,
// map names and bubbles, distributions and the getting-started checklist.
import type { CredentialSummary } from "../../api/checklist";
import type { CountMap, DayCount, SummaryOverview } from "../../api/reports";
import { channelName, statusDisplay, type ChipColor } from "../../kit";

export { previousPeriod, type DayRangeLike } from "./period";

// ---- change chips ------------------------------------------------------------

export interface Change {
  kind: "none" | "new" | "flat" | "up" | "down";
  color: "default" | "primary" | "success" | "danger";
  text: string;
}

export interface ChangeOptions {
  /** Difference instead of a relative change (e.g. percentage points). */
  absolute?: boolean;
  /** A fall is good (alerts). */
  inverted?: boolean;
  /** Unit after an absolute change (default none). */
  unit?: string;
}

/** Relative changes beyond this read as noise (a tiny previous period), so they are capped. */
export const CHANGE_CAP_PCT = 999;

/** A relative change's magnitude as shown: whole percent, capped. */
export function percentText(magnitude: number): string {
  return magnitude > CHANGE_CAP_PCT ? `>${CHANGE_CAP_PCT}%` : `${magnitude.toFixed(0)}%`;
}

export function changeChip(current: number, previous: number, opts: ChangeOptions = {}): Change {
  if (!opts.absolute && previous === 0) {
    return current === 0
      ? { kind: "none", color: "default", text: "—" }
      : { kind: "new", color: "primary", text: "新增" };
  }
  const delta = opts.absolute ? current - previous : ((current - previous) / previous) * 100;
  const magnitude = Math.abs(delta);
  const text = opts.absolute ? `${magnitude.toFixed(1)}${opts.unit ?? ""}` : percentText(magnitude);
  if (magnitude < 0.5) return { kind: "flat", color: "default", text };
  const up = delta > 0;
  const good = opts.inverted ? !up : up;
  return { kind: up ? "up" : "down", color: good ? "success" : "danger", text };
}

// ---- trend ---------------------------------------------------------------------

export const FOLD_ABOVE = 45;

/** Series longer than 45 points fold into weeks: groups of 7 from the start, labelled by their first day. */
export function foldTrend(series: readonly DayCount[]): { points: DayCount[]; weekly: boolean } {
  if (series.length <= FOLD_ABOVE) return { points: series.map((p) => ({ ...p })), weekly: false };
  const points: DayCount[] = [];
  for (let i = 0; i < series.length; i += 7) {
    const group = series.slice(i, i + 7);
    points.push({ day: group[0]!.day, count: group.reduce((n, p) => n + p.count, 0) });
  }
  return { points, weekly: true };
}

export interface TrendView {
  title: string;
  bars: Array<DayCount & { height: number; label: string }>;
  /** Dashed previous-period line (x and y in percent), empty with fewer than two points. */
  line: Array<{ x: number; y: number }>;
  sum: number;
  previousSum: number;
  /** Rounded relative change against the previous sum, when that is above 0. */
  changePct?: number;
  peak?: DayCount;
}

const monthDay = (day: string) => day.slice(5);

export function trendView(current: readonly DayCount[], previous: readonly DayCount[]): TrendView {
  const cur = foldTrend(current);
  const prev = foldTrend(previous).points;
  const max = Math.max(1, ...cur.points.map((p) => p.count), ...prev.map((p) => p.count));
  const sum = cur.points.reduce((n, p) => n + p.count, 0);
  const previousSum = prev.reduce((n, p) => n + p.count, 0);
  let peak: DayCount | undefined;
  for (const p of cur.points) if (!peak || p.count > peak.count) peak = p;
  const n = prev.length;
  return {
    title: cur.weekly ? "每周扫码次数" : "每日扫码次数",
    bars: cur.points.map((p) => ({ ...p, height: Math.max(2, (p.count / max) * 100), label: monthDay(p.day) })),
    line: n > 1 ? prev.map((p, i) => ({ x: (i / (n - 1)) * 100, y: Math.max(1, (p.count / max) * 100) })) : [],
    sum,
    previousSum,
    ...(previousSum > 0 ? { changePct: Math.round(((sum - previousSum) / previousSum) * 100) } : {}),
    ...(peak ? { peak: { day: monthDay(peak.day), count: peak.count } } : {}),
  };
}

// ---- map -------------------------------------------------------------------------

/** English names the world outline uses where the region-name service says otherwise. */
export const MAP_NAME_OVERRIDES: Record<string, string> = {
  CN: "China",
  KR: "Korea",
  RU: "Russia",
  VN: "Vietnam",
  LA: "Lao PDR",
  TZ: "Tanzania",
  CD: "Dem. Rep. Congo",
  CZ: "Czech Rep.",
  SY: "Syria",
  BO: "Bolivia",
};

const ZH_OVERRIDES: Record<string, string> = { TW: "中国台湾", HK: "中国香港", MO: "中国澳门" };

// Built once per language: the map and its list ask for hundreds of names per draw.
const displayNames = new Map<string, Intl.DisplayNames>();

function regionName(locale: string, code: string): string | undefined {
  try {
    let names = displayNames.get(locale);
    if (!names) displayNames.set(locale, (names = new Intl.DisplayNames([locale], { type: "region" })));
    const name = names.of(code);
    return name && name !== code ? name : undefined;
  } catch {
    return undefined; // not a region code the service knows
  }
}

/** The world outline's name of a platform region code. */
export function mapCountryName(code: string): string {
  const cc = code.toUpperCase();
  return MAP_NAME_OVERRIDES[cc] ?? regionName("en", cc) ?? code;
}

/** A country in the interface language (Chinese). */
export function countryDisplayName(code: string, fallback?: string): string {
  const cc = code.toUpperCase();
  return ZH_OVERRIDES[cc] ?? regionName("zh-CN", cc) ?? fallback ?? code;
}

export const BUBBLE_COLOR = "#db2777";

export function bubbleSize(count: number, max: number): number {
  return 8 + (max > 0 ? count / max : 0) * 28;
}

/** Countries that have a region outline of their own. */
export const COUNTRY_MAPS = ["US", "CN"] as const;

export function mapFor(level: "country" | "region" | "city", country?: string): "world" | "US" | "CN" {
  if (level === "country" || !country) return "world";
  const cc = country.toUpperCase();
  return cc === "US" || cc === "CN" ? cc : "world";
}

// ---- labels and distributions --------------------------------------------------------

export function channelLabel(channel: string | undefined): string {
  if (!channel) return "直接";
  return channelName(channel);
}

/** Verdicts first in the dashboard's order, then those of consumer verification, then any others. */
export const VERDICT_ORDER = ["pass", "suspect", "expired", "fake", "genuine", "activated", "suspicious", "invalid"];
export const CODE_STATUS_ORDER = ["printed", "assigned", "active", "void"];

export interface DistributionRow {
  key: string;
  label: string;
  color: ChipColor;
  count: number;
  /** Share in percent, one decimal. */
  share: number;
}

export function distribution(
  counts: CountMap | undefined,
  order: readonly string[],
): { total: number; rows: DistributionRow[] } {
  const entries = Object.entries(counts ?? {}).filter(([, v]) => typeof v === "number" && Number.isFinite(v) && v > 0);
  const rank = (k: string) => {
    const i = order.indexOf(k);
    return i < 0 ? order.length : i;
  };
  entries.sort((a, b) => rank(a[0]) - rank(b[0]));
  const total = entries.reduce((n, [, v]) => n + v, 0);
  return {
    total,
    rows: entries.map(([key, count]) => {
      const d = statusDisplay(key);
      return { key, label: d.label, color: d.color, count, share: Math.round((count / total) * 1000) / 10 };
    }),
  };
}

export const sumOf = (counts: CountMap | undefined) =>
  Object.values(counts ?? {}).reduce((n, v) => n + (Number.isFinite(v) ? v : 0), 0);

// ---- checklist --------------------------------------------------------------------------

export interface ChecklistStep {
  key: string;
  label: string;
  href: string;
  status: "done" | "active" | "todo";
  hint: string;
}

export interface ChecklistInput {
  summary?: SummaryOverview | null;
  experiences?: readonly unknown[] | null;
  campaigns?: readonly unknown[] | null;
  credentials?: readonly CredentialSummary[] | null;
}

const AD_PLATFORMS = new Set(["meta", "tiktok", "google"]);

export function checklistSteps(input: ChecklistInput): ChecklistStep[] {
  const byStatus = input.summary?.codes?.byStatus ?? {};
  const n = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  const list = (v: readonly unknown[] | null | undefined) => (Array.isArray(v) ? v : []);
  const done = [
    n(input.summary?.codes?.total) > 0,
    n(byStatus.assigned) + n(byStatus.active) > 0,
    list(input.experiences).length > 0,
    list(input.campaigns).length > 0,
    n(input.summary?.profiles) > 0,
    list(input.credentials).some((c) => {
      const cred = c as CredentialSummary;
      return AD_PLATFORMS.has(String(cred?.platform ?? "")) && cred?.configured === true;
    }),
  ];
  const defs: Array<Omit<ChecklistStep, "status">> = [
    { key: "issue", label: "发码", href: "/issue", hint: "生成一批不透明二维码,印上解析中转域。" },
    {
      key: "binding",
      label: "绑定",
      href: "/binding",
      hint: "把码绑到商品/SKU/落地页;状态机 printed→assigned→active。",
    },
    { key: "experience", label: "体验", href: "/experiences", hint: "搭建扫码后的落地体验(发券/会员/表单)。" },
    { key: "campaign", label: "活动", href: "/campaigns", hint: "从玩法库建营销活动,驱动采集与复购。" },
    { key: "profile", label: "画像", href: "/profiles", hint: "扫码/小票/保修归并成统一第一方画像。" },
    { key: "conversion", label: "回灌", href: "/credentials", hint: "配置广告平台凭证,把转化回灌投放侧。" },
  ];
  const firstOpen = done.indexOf(false);
  return defs.map((d, i) => ({ ...d, status: done[i] ? "done" : i === firstOpen ? "active" : "todo" }));
}

// ---- formats ------------------------------------------------------------------------------

// One formatter for every figure: `toLocaleString` with a locale builds a new one per call.
const GROUPING = new Intl.NumberFormat("zh-CN");
export const grouped = (n: number) => GROUPING.format(n);
