// Pure logic of the repurchase, loyalty and promoter pages.
import type { ChipColor } from "@/kit";

// ---- value coercions ---------------------------------------------------------------

/**
 * A whole number field's value: blank or unreadable text becomes `min`, a
 * value below `min` is raised to it, fractions are cut.
 */
export function wholeOr(text: string, min: number): number {
  const n = Number(text.trim());
  if (text.trim() === "" || !Number.isFinite(n)) return min;
  return Math.max(min, Math.trunc(n));
}

// ---- repurchase codes ----------------------------------------------------------------

export type DiscountKind = "percent" | "fixed";

export const MAX_PERCENT = 100;

/** The number typed into "折扣力度": undefined when blank or unreadable. */
export function discountAmount(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number(text);
  return Number.isFinite(n) ? n : undefined;
}

/** The face value sent: "{n}%" or "-{n}". */
export function faceValue(kind: DiscountKind, amount: number): string {
  return kind === "percent" ? `${amount}%` : `-${amount}`;
}

/** Why the discount cannot be issued, or undefined when it can. */
export function discountProblem(kind: DiscountKind, text: string): string | undefined {
  const n = discountAmount(text);
  if (n === undefined || !(n > 0)) return "请输入大于 0 的数值";
  if (kind === "percent" && n > MAX_PERCENT) return "百分比折扣不能超过 100%";
  return undefined;
}

export interface RedemptionFigures {
  listed: number;
  redeemed: number;
  expired: number;
  /** Rounded percentage of listed codes redeemed; 0 when none are listed. */
  rate: number;
}

export function redemptionFigures(codes: ReadonlyArray<{ status: string }>): RedemptionFigures {
  const listed = codes.length;
  const redeemed = codes.filter((c) => c.status === "redeemed").length;
  const expired = codes.filter((c) => c.status === "expired").length;
  return { listed, redeemed, expired, rate: listed ? Math.round((redeemed / listed) * 100) : 0 };
}

function dayKey(d: Date): string {
  return `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}`;
}

/**
 * Redemptions per local calendar day over the seven days ending `today`,
 * oldest first, labelled "{month}/{day}".
 */
export function sevenDayBars(
  codes: ReadonlyArray<{ redeemedAt?: string | number }>,
  today: Date = new Date(),
): Array<{ label: string; value: number }> {
  const days: Array<{ key: string; label: string; value: number }> = [];
  for (let back = 6; back >= 0; back--) {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back);
    days.push({ key: dayKey(d), label: `${d.getMonth() + 1}/${d.getDate()}`, value: 0 });
  }
  for (const c of codes) {
    if (c.redeemedAt === undefined || c.redeemedAt === "") continue;
    const when = new Date(c.redeemedAt);
    if (Number.isNaN(when.getTime())) continue;
    const day = days.find((x) => x.key === dayKey(when));
    if (day) day.value++;
  }
  return days.map(({ label, value }) => ({ label, value }));
}

export type SortColumn = "issuedAt" | "redeemedAt";

/** Sorted on the column's timestamp text (missing = "", first when ascending). */
export function sortCodes<T extends { issuedAt?: string | number; redeemedAt?: string | number }>(
  codes: readonly T[],
  column: SortColumn,
  direction: "ascending" | "descending",
): T[] {
  const text = (c: T) => String(c[column] ?? "");
  const sorted = [...codes].sort((a, b) => (text(a) < text(b) ? -1 : text(a) > text(b) ? 1 : 0));
  return direction === "descending" ? sorted.reverse() : sorted;
}

export const ROUND_TRIP_PAGE_SIZE = 8;

/** The page shown: the chosen one, or the last when the list shrank below it. */
export function clampPage(page: number, total: number, size: number): { page: number; pages: number } {
  const pages = Math.max(1, Math.ceil(total / size));
  return { page: Math.min(Math.max(1, page), pages), pages };
}

export interface Display {
  label: string;
  color: ChipColor;
}

const ROUND_TRIP_STATUS: Record<string, Display> = {
  issued: { label: "已发", color: "primary" },
  redeemed: { label: "已核销(复购)", color: "success" },
  expired: { label: "已过期", color: "default" },
  void: { label: "已作废", color: "warning" },
};

export const roundTripStatus = (s: string): Display => ROUND_TRIP_STATUS[s] ?? { label: s, color: "warning" };

/** "{orderRef}" plus " · {amount}" when present; "—" without an order. */
export function redemptionText(c: { orderRef?: string; redeemedAmount?: number }): string {
  if (!c.orderRef) return "—";
  return c.redeemedAmount !== undefined ? `${c.orderRef} · ${c.redeemedAmount}` : c.orderRef;
}

// ---- loyalty ---------------------------------------------------------------------------

export const CATALOG_TYPE_LABEL: Record<string, string> = {
  coupon: "优惠券",
  store_credit: "余额",
  gift_card: "礼品卡",
  physical: "实物",
};

export const catalogTypeLabel = (type: string) => CATALOG_TYPE_LABEL[type] ?? type;

/** The sum of a status map's counts; undefined when the map is absent. */
export function sumCounts(map: Record<string, number> | undefined | null): number | undefined {
  if (!map) return undefined;
  return Object.values(map).reduce((a, b) => a + (Number.isFinite(b) ? b : 0), 0);
}

// ---- gift cards ------------------------------------------------------------------------

export type CardSource = "发卡" | "批量" | "查询";

/** A gift card as the page keeps it: in component state only. */
export interface CardRow {
  /** The table's row key: the code itself never goes into the markup. */
  rowId: string;
  code: string;
  balance?: number;
  currency?: string;
  status?: string;
  __src: CardSource;
}

/** The row added at the top, replacing any row with the same code. */
export function upsertCard(rows: readonly CardRow[], row: CardRow): CardRow[] {
  return [row, ...rows.filter((r) => r.code !== row.code)];
}

/** The void answer's fields merged into the row; the status defaults to "void". */
export function mergeVoid(row: CardRow, answer: { status?: string; balance?: number } | undefined): CardRow {
  return {
    ...row,
    ...(answer ?? {}),
    rowId: row.rowId,
    code: row.code,
    status: answer?.status || "void",
    __src: row.__src,
  };
}

/** A gift card's code as shown outside the one-time dialog: only the last four characters. */
export function maskCode(code: string): string {
  const keep = code.length > 4 ? code.slice(-4) : "";
  return code.slice(0, code.length - keep.length).replace(/[^-\s]/g, "•") + keep;
}

export function giftCardColor(status: string | undefined): ChipColor {
  const s = (status ?? "").toLowerCase();
  if (s.includes("void") || s.includes("作废") || s.includes("cancel")) return "danger";
  if (s.includes("active") || s.includes("生效") || s === "issued") return "success";
  if (s.includes("pending") || s.includes("待")) return "warning";
  return "default";
}

// ---- promoters -------------------------------------------------------------------------

const COMMISSION_STATUS: Record<string, Display> = {
  pending: { label: "待结算", color: "warning" },
  approved: { label: "已核准", color: "primary" },
  paid: { label: "已支付", color: "success" },
  rejected: { label: "已驳回", color: "danger" },
};

export const commissionStatus = (s: string): Display => COMMISSION_STATUS[s] ?? { label: s, color: "warning" };

export type Settlement = "approved" | "paid" | "rejected";

/** The settlement steps offered for a commission in `status`. */
export function settlementsFor(status: string): Settlement[] {
  if (status === "pending") return ["approved", "paid", "rejected"];
  if (status === "approved") return ["paid"];
  return [];
}

export const promoterStatus = (s: string): Display =>
  s === "active" ? { label: "启用", color: "success" } : { label: "停用", color: "default" };
