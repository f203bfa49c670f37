// The reports' figures: calendar days, verdicts of scans, geography, the
// overview's period and summary figures, trends, match rate, live pulse,
// insights and CSV: pure functions over the facts of one enterprise
// (store.ts). routes.ts explains the verdicts, the days and the answers.
import { CHANNEL_LABELS } from "../../../../contract/channels.ts";
import { CN_REGIONS } from "../../../../contract/regions.ts";
import type * as Wire from "../../../../contract/reports.ts";
import { DAY, HOUR } from "../../state.ts";
import { CODE_STATUSES, type CodeStore, type ScanRecord } from "../codes/store.ts";
import type { Facts } from "./store.ts";

export const VERDICTS = ["genuine", "activated", "suspicious", "invalid"] as const;
export type Verdict = (typeof VERDICTS)[number];

export const TREND_METRICS = ["scans", "codes", "profiles", "anomalies"] as const;
export type TrendMetric = (typeof TREND_METRICS)[number];

/** Two scans of one code in different countries closer than this are a diversion signal. */
export const DIVERSION_WINDOW_MS = 30 * 60_000;
const RECENT_SCANS = 12;

export interface JudgedScan {
  token: string;
  ts: number;
  channel?: string;
  geo?: Record<string, unknown>;
  verdict: Verdict;
}

// ---- days ------------------------------------------------------------------

const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Local midnight of a "YYYY-MM-DD" text, or undefined when it is no calendar date. */
export function parseDay(text: string): number | undefined {
  const m = DAY_RE.exec(text);
  if (!m) return undefined;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (d.getFullYear() !== Number(m[1]) || d.getMonth() !== Number(m[2]) - 1 || d.getDate() !== Number(m[3]))
    return undefined;
  return d.getTime();
}

export function dayKey(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

/** Calendar arithmetic, so a clock change never shifts a day. */
export function addDays(day: string, n: number): string {
  const ms = parseDay(day);
  if (ms === undefined) throw new Error(`not a day: ${day}`);
  const d = new Date(ms);
  d.setDate(d.getDate() + n);
  return dayKey(d.getTime());
}

export interface DayRange {
  from: string;
  to: string;
  start: number;
  end: number;
  days: string[];
}

export function dayRange(from: string, to: string): DayRange {
  const days: string[] = [];
  for (let d = from; d < to; d = addDays(d, 1)) days.push(d);
  return { from, to, start: parseDay(from)!, end: parseDay(to)!, days };
}

/** The range of the query: both of `from` and `to`, or neither (undefined). */
export function previousRange(r: DayRange): DayRange {
  return dayRange(addDays(r.from, -r.days.length), r.from);
}

// ---- verdicts ----------------------------------------------------------------

function countryOf(geo: Record<string, unknown> | undefined): string | undefined {
  const cc = geo?.cc ?? geo?.countryCode;
  return typeof cc === "string" && cc ? cc.toUpperCase() : undefined;
}

/** Judges one code's scans (any order in, time order out); `flagged` marks scans the inspection panel raised. */
export function judgeScans(
  token: string,
  scans: readonly ScanRecord[],
  voidedAt?: number,
  flagged?: (ts: number) => boolean,
): JudgedScan[] {
  let ordered = scans;
  for (let i = 1; i < scans.length; i++) {
    if (scans[i]!.ts < scans[i - 1]!.ts) {
      ordered = [...scans].sort((a, b) => a.ts - b.ts);
      break;
    }
  }
  const out: JudgedScan[] = new Array(ordered.length);
  let previous: ScanRecord | undefined;
  let seenValid = false;
  for (let i = 0; i < ordered.length; i++) {
    const s = ordered[i]!;
    let verdict: Verdict;
    if (voidedAt !== undefined && s.ts >= voidedAt) verdict = "invalid";
    else if (!seenValid) verdict = "genuine";
    else {
      const a = countryOf(previous?.geo);
      const b = countryOf(s.geo);
      const elsewhere =
        previous !== undefined &&
        a !== undefined &&
        b !== undefined &&
        a !== b &&
        s.ts - previous.ts <= DIVERSION_WINDOW_MS;
      verdict = elsewhere || flagged?.(s.ts) ? "suspicious" : "activated";
    }
    if (verdict !== "invalid") seenValid = true;
    out[i] = { token, ts: s.ts, channel: s.channel, geo: s.geo, verdict };
    previous = s;
  }
  return out;
}

export interface AnomalyFact {
  token: string;
  kind: string;
  ts: number;
}

export function judgedScans(codes: CodeStore, anomalies: readonly AnomalyFact[] = []): JudgedScan[] {
  const flaggedAt = new Map<string, Set<number>>();
  for (const a of anomalies) {
    if (a.kind !== "channel_mismatch" && a.kind !== "region_mismatch") continue;
    let set = flaggedAt.get(a.token);
    if (!set) flaggedAt.set(a.token, (set = new Set()));
    set.add(a.ts);
  }
  const out: JudgedScan[] = [];
  for (const code of codes.scannedCodes()) {
    const set = flaggedAt.get(code.token);
    for (const s of judgeScans(code.token, code.scans, code.voidedAt, set ? (ts) => set.has(ts) : undefined))
      out.push(s);
  }
  return out;
}

// ---- geography -----------------------------------------------------------------

/** Coordinates of cities the seed's scans name without them. */
const CITY_COORDS: Record<string, [number, number]> = {
  杭州: [30.27, 120.16],
  上海: [31.23, 121.47],
  深圳: [22.54, 114.06],
  广州: [23.13, 113.26],
  成都: [30.57, 104.07],
  南京: [32.06, 118.8],
  北京: [39.9, 116.41],
  武汉: [30.59, 114.31],
};

export interface GeoPlace {
  countryCode: string;
  countryName: string;
  regionCode: string;
  regionName: string;
  cityCode: string;
  cityName: string;
  lat?: number;
  lon?: number;
}

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : undefined);
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : undefined);

/** Where a scan happened, or undefined for scans without a country. */
export function placeOf(geo: Record<string, unknown> | undefined): GeoPlace | undefined {
  const countryCode = countryOf(geo);
  if (!countryCode) return undefined;
  const regionName = text(geo?.region) ?? "未知";
  const regionCode =
    text(geo?.regionCode) ??
    (countryCode === "CN" ? CN_REGIONS[regionName] : undefined) ??
    `${countryCode}-${regionName}`;
  const cityName = text(geo?.city) ?? regionName;
  const coords = CITY_COORDS[cityName];
  const lat = num(geo?.lat) ?? coords?.[0];
  const lon = num(geo?.lon) ?? coords?.[1];
  return {
    countryCode,
    countryName: text(geo?.country) ?? countryCode,
    regionCode,
    regionName,
    cityCode: `${regionCode}/${cityName}`,
    cityName,
    ...(lat !== undefined && lon !== undefined ? { lat, lon } : {}),
  };
}

export type GeoLevel = "country" | "region" | "city";

export interface GeoBucket extends Wire.GeoBucket {
  code: string;
  name: string;
  count: number;
  lat?: number;
  lon?: number;
}

export function geoBuckets(
  scans: Iterable<JudgedScan>,
  level: GeoLevel,
  country?: string,
  region?: string,
): GeoBucket[] {
  const buckets = new Map<string, GeoBucket>();
  for (const s of scans) {
    const p = placeOf(s.geo);
    if (!p) continue;
    if (level !== "country" && p.countryCode !== country) continue;
    if (level === "city" && region !== undefined && p.regionCode !== region) continue;
    const [code, name] =
      level === "country"
        ? [p.countryCode, p.countryName]
        : level === "region"
          ? [p.regionCode, p.regionName]
          : [p.cityCode, p.cityName];
    let b = buckets.get(code);
    if (!b) {
      b = { code, name, count: 0 };
      if (level === "city" && p.lat !== undefined && p.lon !== undefined) {
        b.lat = p.lat;
        b.lon = p.lon;
      }
      buckets.set(code, b);
    }
    b.count++;
  }
  return [...buckets.values()].sort((a, b) => b.count - a.count || a.code.localeCompare(b.code));
}

export const within = (ts: number, r: DayRange) => ts >= r.start && ts < r.end;

function byKey<T>(items: Iterable<T>, key: (t: T) => string): Record<string, number> {
  const out: Record<string, number> = {};
  for (const i of items) {
    const k = key(i);
    out[k] = (out[k] ?? 0) + 1;
  }
  return out;
}

function byVerdict(scans: Iterable<JudgedScan>): Record<string, number> {
  const counts = byKey(scans, (s) => s.verdict);
  // Fixed key order, zero counts left out.
  const out: Record<string, number> = {};
  for (const v of VERDICTS) if (counts[v]) out[v] = counts[v];
  return out;
}

function cumulativeCodes(codes: CodeStore) {
  const byStatus: Record<string, number> = Object.fromEntries(CODE_STATUSES.map((s) => [s, 0]));
  let total = 0;
  for (const b of codes.listBatches()) {
    total += b.count;
    for (const s of CODE_STATUSES) byStatus[s]! += b.byStatus[s];
  }
  return { total, byStatus };
}

/** Timestamps of one trend metric. */
export function metricTimes(f: Facts, metric: TrendMetric): Array<{ ts: number; count: number }> {
  switch (metric) {
    case "scans":
      return f.scans.map((s) => ({ ts: s.ts, count: 1 }));
    case "anomalies":
      return f.anomalies.map((a) => ({ ts: a.ts, count: 1 }));
    case "profiles":
      return f.domains.profiles.map((p) => ({ ts: p.createdAt, count: 1 }));
    case "codes":
      return f.codes.listBatches().map((b) => ({ ts: b.createdAt, count: b.count }));
  }
}

export function dailySeries(events: Iterable<{ ts: number; count: number }>, r: DayRange): Wire.DayCount[] {
  const counts = new Map(r.days.map((d) => [d, 0]));
  for (const e of events) {
    if (!within(e.ts, r)) continue;
    const k = dayKey(e.ts);
    counts.set(k, (counts.get(k) ?? 0) + e.count);
  }
  return r.days.map((day) => ({ day, count: counts.get(day) ?? 0 }));
}

function periodFigures(f: Facts, r: DayRange) {
  const scans = f.scans.filter((s) => within(s.ts, r));
  const sumCodes = f.codes.listBatches().reduce((n, b) => n + (within(b.createdAt, r) ? b.count : 0), 0);
  return {
    newCodes: sumCodes,
    scans: scans.length,
    newProfiles: f.domains.profiles.filter((p) => within(p.createdAt, r)).length,
    anomalies: f.anomalies.filter((a) => within(a.ts, r)).length,
    registrations: f.domains.registrations.filter((ts) => within(ts, r)).length,
    newSegments: f.domains.segments.filter((ts) => within(ts, r)).length,
    receipts: {
      byStatus: byKey(
        f.domains.receipts.filter((e) => within(e.ts, r)),
        (e) => e.status,
      ),
    },
    redemptions: {
      byStatus: byKey(
        f.domains.redemptions.filter((e) => within(e.ts, r)),
        (e) => e.status,
      ),
    },
    conversions: {
      byStatus: byKey(
        f.domains.conversions.filter((e) => within(e.ts, r)),
        (e) => e.status,
      ),
    },
    verifications: { byVerdict: byVerdict(scans) },
  };
}

/** The period form of the overview: the wire answer and the range it covers. */
export interface PeriodAnswer extends Wire.PeriodOverview {
  from: string;
  to: string;
  days: number;
  previousFrom: string;
  previousTo: string;
}

/** Gift cards as the loyalty family keeps them. */
export interface GiftCardFigures {
  byStatus: Record<string, number>;
  outstandingBalance: number;
}

export function periodOverview(f: Facts, r: DayRange, giftCards: GiftCardFigures): PeriodAnswer {
  const prev = previousRange(r);
  return {
    from: r.from,
    to: r.to,
    days: r.days.length,
    previousFrom: prev.from,
    previousTo: prev.to,
    period: periodFigures(f, r),
    previous: periodFigures(f, prev),
    cumulative: {
      codes: cumulativeCodes(f.codes),
      profiles: f.domains.profiles.length,
      campaigns: f.domains.campaigns.length,
      giftCards: { outstandingBalance: giftCards.outstandingBalance },
    },
    series: Object.fromEntries(TREND_METRICS.map((m) => [m, dailySeries(metricTimes(f, m), r)])),
  };
}

export function summaryOverview(f: Facts, giftCards: GiftCardFigures): Wire.SummaryOverview {
  return {
    codes: cumulativeCodes(f.codes),
    profiles: f.domains.profiles.length,
    campaigns: f.domains.campaigns.length,
    scans: f.scans.length,
    verifications: { byVerdict: byVerdict(f.scans) },
    anomalies: f.anomalies.length,
    giftCards,
    redemptions: { byStatus: byKey(f.domains.redemptions, (e) => e.status) },
  };
}

export function matchRate(f: Facts, r?: DayRange): Wire.MatchRate & Partial<Wire.DayRangeQuery> {
  const sent = f.domains.conversions.filter((c) => !r || within(c.ts, r));
  const matched = sent.filter((c) => c.status === "matched").length;
  return {
    matchRate: sent.length ? matched / sent.length : 0,
    matched,
    sent: sent.length,
    ...(r ? { from: r.from, to: r.to } : {}),
  };
}

export function livePulse(f: Facts, now: number): Wire.LivePulse {
  const kinds: Array<[string, number[]]> = [
    ["scan", f.scans.map((s) => s.ts)],
    ["profile", f.domains.profiles.map((p) => p.createdAt)],
    ["receipt", f.domains.receipts.map((e) => e.ts)],
    ["redemption", f.domains.redemptions.map((e) => e.ts)],
    ["conversion", f.domains.conversions.map((e) => e.ts)],
    ["registration", f.domains.registrations],
  ];
  const window = (ms: number) => {
    const out: Record<string, number> = {};
    for (const [kind, times] of kinds) {
      const n = times.filter((ts) => ts <= now && ts > now - ms).length;
      if (n) out[kind] = n;
    }
    return out;
  };
  const recentScans = f.scans
    .filter((s) => s.ts <= now)
    .sort((a, b) => b.ts - a.ts)
    .slice(0, RECENT_SCANS)
    .map((s) => ({ token: s.token, channel: s.channel ?? "none", ts: s.ts }));
  return { last1h: window(HOUR), last24h: window(DAY), recentScans };
}

export function insights(f: Facts, now: number): Wire.InsightsAnswer {
  const out: Wire.Insight[] = [];
  const today = dayKey(now);
  const last7 = dayRange(addDays(today, -6), addDays(today, 1));
  const prev7 = previousRange(last7);
  const last30 = dayRange(addDays(today, -29), addDays(today, 1));

  const p7 = f.domains.profiles.filter((p) => within(p.createdAt, last7)).length;
  const pp7 = f.domains.profiles.filter((p) => within(p.createdAt, prev7)).length;
  if (p7 > 0) {
    const change =
      pp7 > 0 ? `,较前 7 天${p7 >= pp7 ? "增长" : "下降"} ${Math.round((Math.abs(p7 - pp7) / pp7) * 100)}%` : "";
    out.push({ kind: "new_profiles", text: `近 7 天新增第一方画像 ${p7} 个${change}。` });
  }
  const rate = matchRate(f, last30);
  if (rate.sent > 0) {
    const pct = (rate.matchRate * 100).toFixed(1);
    out.push({
      kind: "match_rate",
      text:
        rate.matchRate < 0.6
          ? `近 30 天广告回灌匹配率 ${pct}%(${rate.matched}/${rate.sent}),低于 60%:补全广告平台凭证与邮箱/手机标识可提升匹配。`
          : `近 30 天广告回灌匹配率 ${pct}%(${rate.matched}/${rate.sent}),保持良好。`,
    });
  }
  const scans30 = f.scans.filter((s) => within(s.ts, last30));
  if (scans30.length > 0) {
    const channels = Object.entries(byKey(scans30, (s) => s.channel ?? "none")).sort(
      (a, b) => b[1] - a[1] || a[0].localeCompare(b[0]),
    );
    const [top, n] = channels[0]!;
    out.push({
      kind: "top_channel",
      text: `近 30 天扫码最多的渠道是 ${CHANNEL_LABELS[top] ?? top}(${n} 次,占 ${((n / scans30.length) * 100).toFixed(1)}%)。`,
    });
    const countries = geoBuckets(scans30, "country");
    const abroad = countries.filter((b) => b.code !== "CN").reduce((s, b) => s + b.count, 0);
    if (abroad > 0) {
      out.push({
        kind: "cross_border",
        text: `近 30 天 ${((abroad / scans30.length) * 100).toFixed(1)}% 的扫码来自境外,最多的是 ${countries.find((b) => b.code !== "CN")!.name}。`,
      });
    }
  }
  const alerts = f.anomalies.filter((a) => within(a.ts, last7)).length;
  if (alerts > 0)
    out.push({
      kind: "anomalies",
      text: `近 7 天有 ${alerts} 条渠道异常告警(窜货/跨区/跟卖),建议到防伪稽查核查处置。`,
    });
  return { insights: out };
}

// ---- CSV ------------------------------------------------------------------------

function csv(rows: Array<Array<string | number>>): string {
  return (
    rows
      .map((r) =>
        r.map((v) => (typeof v === "string" && /[",\n]/.test(v) ? `"${v.replace(/"/g, '""')}"` : String(v))).join(","),
      )
      .join("\n") + "\n"
  );
}

export function trendCsv(f: Facts, metric: TrendMetric, r: DayRange): string {
  return csv([["day", metric], ...dailySeries(metricTimes(f, metric), r).map((p) => [p.day, p.count])]);
}

export function matchRateCsv(f: Facts, r: DayRange): string {
  const rows: Array<Array<string | number>> = [["day", "sent", "matched", "matchRate"]];
  for (const day of r.days) {
    const d = dayRange(day, addDays(day, 1));
    const m = matchRate(f, d);
    rows.push([day, m.sent, m.matched, m.sent ? m.matchRate.toFixed(4) : "0"]);
  }
  const total = matchRate(f, r);
  rows.push(["total", total.sent, total.matched, total.sent ? total.matchRate.toFixed(4) : "0"]);
  return csv(rows);
}
