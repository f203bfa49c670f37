// Pure rules of the inspection page: verdict shares, the authorisation
// request, the anomaly CSV, page-side sorting and the risk vocabulary.
import type { Anomaly } from "../../api/audit";
import type { AuthorizeRequest } from "../../api/audit";
import type { Disposition, RiskEvent } from "../../api/risk";
import type { ChipColor } from "../../kit/status";
import { formatValue } from "../../kit/format";

// ---- verdicts ---------------------------------------------------------------

/**
 * Both verdict vocabularies the platform uses for consumer verification: the
 * inspection four (genuine, activated, suspicious, invalid) and the period
 * verdicts of the dashboard (pass, suspect, expired, fake).
 */
const VERDICTS: Record<string, { label: string; color: ChipColor; bar: string }> = {
  genuine: { label: "正品", color: "success", bar: "#16A34A" },
  activated: { label: "已激活", color: "primary", bar: "#0D9488" },
  suspicious: { label: "可疑", color: "warning", bar: "#F59E0B" },
  invalid: { label: "无效", color: "danger", bar: "#DC2626" },
  pass: { label: "通过", color: "success", bar: "#16A34A" },
  suspect: { label: "可疑", color: "warning", bar: "#F59E0B" },
  expired: { label: "过期", color: "default", bar: "#8E8EA0" },
  fake: { label: "假冒", color: "danger", bar: "#DC2626" },
};

/** The four verdicts shown (with their dots) while there is no verification yet. */
export const INSPECTION_VERDICTS = ["genuine", "activated", "suspicious", "invalid"] as const;

export function verdictDisplay(key: string): { label: string; color: ChipColor; bar: string } {
  return Object.prototype.hasOwnProperty.call(VERDICTS, key)
    ? VERDICTS[key]!
    : { label: key, color: "default", bar: "#8E8EA0" };
}

/** Percentage rounded to one decimal: round(count / total × 1000) / 10. */
export function share(count: number, total: number): number {
  return total > 0 ? Math.round((count / total) * 1000) / 10 : 0;
}

export interface VerdictRow {
  key: string;
  label: string;
  color: ChipColor;
  bar: string;
  count: number;
  share: number;
}

/** One row per verdict present, in the answer's order; the total is the sum of the counts. */
export function verdictRows(byVerdict: Record<string, unknown> | null | undefined): {
  total: number;
  rows: VerdictRow[];
} {
  const entries = Object.entries(byVerdict ?? {}).map(
    ([key, v]) => [key, typeof v === "number" && Number.isFinite(v) ? v : 0] as const,
  );
  const total = entries.reduce((n, [, c]) => n + c, 0);
  const rows = entries.map(([key, count]) => ({ key, count, share: share(count, total), ...verdictDisplay(key) }));
  return { total, rows };
}

// ---- channel authorisation ------------------------------------------------------

/** The token list field split on commas, each token trimmed, empty ones dropped. */
export function splitTokens(text: string): string[] {
  return text
    .split(",")
    .map((t) => t.trim())
    .filter((t) => t !== "");
}

export type AuthorizeScope = "batch" | "tokens";

export interface AuthorizeForm {
  scope: AuthorizeScope;
  batchId: string;
  tokens: string;
  channel: string;
  region: string;
}

/**
 * The request of "写入授权", or nothing while it cannot be sent: the scope field
 * must hold something and at least one of channel and region must be filled.
 */
export function authorizeRequest(form: AuthorizeForm): AuthorizeRequest | undefined {
  const channel = form.channel.trim();
  const region = form.region.trim();
  if (!channel && !region) return undefined;
  const extra = { ...(channel ? { authorizedChannel: channel } : {}), ...(region ? { authorizedRegion: region } : {}) };
  if (form.scope === "batch") {
    const batchId = form.batchId.trim();
    return batchId ? { batchId, ...extra } : undefined;
  }
  const tokens = splitTokens(form.tokens);
  return tokens.length > 0 ? { tokens, ...extra } : undefined;
}

// ---- anomalies ------------------------------------------------------------------

const ANOMALY_KINDS: Record<string, string> = {
  channel_mismatch: "渠道窜货",
  region_mismatch: "跨区销售",
  amazon_hijack_suspect: "Amazon 跟卖",
};

export function anomalyKindLabel(kind: string): string {
  return ANOMALY_KINDS[kind] ?? kind;
}

/** Characters a spreadsheet reads as the start of a formula (or that hide one). */
const FORMULA_START = /^[=+\-@\t\r]/;

/**
 * One CSV field: always quoted (RFC 4180), inner quotes doubled, and a value a
 * spreadsheet would run as a formula prefixed with an apostrophe so it opens
 * as text.
 */
export function csvField(value: string): string {
  const safe = FORMULA_START.test(value) ? `'${value}` : value;
  return `"${safe.replace(/"/g, '""')}"`;
}

export const ANOMALY_CSV_HEADER = "token,kind,detail,ts";

/** The evidence file: header, then token, raw kind, detail (generic form) and raw time; "\n" between lines, none after the last. */
export function anomalyCsv(anomalies: readonly Anomaly[]): string {
  const lines = anomalies.map((a) =>
    [
      csvField(String(a.token ?? "")),
      csvField(String(a.kind ?? "")),
      csvField(formatValue(a.detail)),
      csvField(String(a.ts ?? "")),
    ].join(","),
  );
  return [ANOMALY_CSV_HEADER, ...lines].join("\n");
}

export function anomalyFileName(kind: string | undefined): string {
  return `quorin-anomalies-${kind || "all"}.csv`;
}

// ---- page-side sorting and paging ------------------------------------------------------

export interface SortSpec {
  column: string;
  direction: "ascending" | "descending";
}

function compareValues(a: unknown, b: unknown): number {
  const na = typeof a === "number" ? a : undefined;
  const nb = typeof b === "number" ? b : undefined;
  if (na !== undefined && nb !== undefined) return na - nb;
  const absentA = a === undefined || a === null;
  const absentB = b === undefined || b === null;
  if (absentA || absentB) return absentA === absentB ? 0 : absentA ? -1 : 1;
  return String(a).localeCompare(String(b), "zh-CN");
}

/** A stable sort on one column: numbers numerically, anything else as text in locale order. */
export function sortRows<T>(rows: readonly T[], spec: SortSpec, value: (row: T, column: string) => unknown): T[] {
  const sign = spec.direction === "descending" ? -1 : 1;
  return rows
    .map((row, i) => ({ row, i }))
    .sort((x, y) => sign * compareValues(value(x.row, spec.column), value(y.row, spec.column)) || x.i - y.i)
    .map((x) => x.row);
}

export const PAGE_SIZE = 8;

export function pageCount(total: number, size = PAGE_SIZE): number {
  return Math.max(1, Math.ceil(total / size));
}

export function pageSlice<T>(rows: readonly T[], page: number, size = PAGE_SIZE): T[] {
  return rows.slice((page - 1) * size, page * size);
}

// ---- risk events -----------------------------------------------------------------

export const DISPOSITIONS: { key: Disposition; menu: string; shown: string; color: ChipColor }[] = [
  { key: "confirm", menu: "确认风险(维持处置)", shown: "已确认风险", color: "warning" },
  { key: "whitelist", menu: "加入白名单", shown: "已加白", color: "success" },
  { key: "blacklist", menu: "拉黑对象", shown: "已拉黑", color: "danger" },
  { key: "escalate", menu: "转人工复核", shown: "转人工复核", color: "primary" },
];

export function dispositionDisplay(key: string): { shown: string; color: ChipColor; menu: string } {
  const known = DISPOSITIONS.find((d) => d.key === key);
  return known ?? { shown: key, color: "default", menu: key };
}

export function subjectOf(event: Pick<RiskEvent, "subjectType" | "subjectId">): string {
  return event.subjectId ? `${event.subjectType}:${event.subjectId}` : event.subjectType;
}

const TIER_LABELS: Record<string, string> = { high: "高风险", medium: "中风险", low: "低风险" };
const ENFORCEMENT_LABELS: Record<string, string> = { block: "拦截", challenge: "二次验证", allow: "放行" };

/** A risk tier as people read it; a tier the console does not know stays as it came. */
export function tierLabel(tier: string): string {
  return TIER_LABELS[tier] ?? tier;
}

/** The risk engine's current enforcement as people read it. */
export function enforcementLabel(action: string): string {
  return ENFORCEMENT_LABELS[action] ?? action;
}

export function tierColor(tier: string): ChipColor {
  return tier === "high" ? "danger" : tier === "medium" ? "warning" : "success";
}

export function actionColor(action: string): ChipColor {
  return action === "block" ? "danger" : action === "challenge" ? "warning" : "success";
}

/** Reasons joined by ", ", or "—". */
export function reasonsText(reasons: readonly string[] | undefined): string {
  return reasons && reasons.length > 0 ? reasons.join(", ") : "—";
}

/** What the detail modal shows: the reasons and every signal. */
export function riskDetail(event: Pick<RiskEvent, "reasons" | "signals">): Record<string, unknown> {
  return { reasons: event.reasons ?? [], ...(event.signals ?? {}) };
}
