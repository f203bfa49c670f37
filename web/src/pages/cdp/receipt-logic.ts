// Rules of the receipt review page: status chips, risk colours, the parsed
// preview, the queue's client paging and sorting, the server paging of the
// full list.
import type { Receipt } from "@/api/receipts";
import type { ChipColor } from "@/kit";

export const PAGE_SIZE = 8;

const STATUS: Record<string, { color: ChipColor; label: string }> = {
  review: { color: "warning", label: "待复核" },
  verified: { color: "success", label: "已通过" },
  rejected: { color: "danger", label: "已驳回" },
  pending: { color: "default", label: "处理中" },
};

export const receiptStatus = (s: string) => STATUS[s] ?? { color: "default" as ChipColor, label: s };

export const STATUS_TABS = [
  { key: "", label: "全部" },
  { key: "review", label: "待复核" },
  { key: "verified", label: "已通过" },
  { key: "rejected", label: "已驳回" },
  { key: "pending", label: "处理中" },
];

export function riskColor(score: number | undefined): ChipColor {
  if (typeof score !== "number") return "default";
  return score >= 60 ? "danger" : score >= 30 ? "warning" : "success";
}

const text = (v: unknown) => (typeof v === "object" && v !== null ? JSON.stringify(v) : String(v));

export function parsedFields(r: Pick<Receipt, "parsed">): Array<[string, string]> {
  return Object.entries(r.parsed ?? {}).map(([k, v]) => [k, text(v)]);
}

/** Up to three parsed fields, "name: value" joined by " · ". */
export function parsedPreview(r: Pick<Receipt, "parsed">): string {
  const fields = parsedFields(r).slice(0, 3);
  return fields.length ? fields.map(([k, v]) => `${k}: ${v}`).join(" · ") : "无解析字段";
}

const tsOf = (r: Receipt) => (typeof r.ts === "number" ? r.ts : Date.parse(r.ts) || 0);

/** The queue sorted on the page: by risk (none last) or by time. */
export function sortQueue(list: readonly Receipt[], column: "fraudScore" | "ts", descending: boolean): Receipt[] {
  const key = (r: Receipt) => (column === "ts" ? tsOf(r) : (r.fraudScore ?? -1));
  return [...list].sort((a, b) => (descending ? key(b) - key(a) : key(a) - key(b)));
}

export function pageOf<T>(list: readonly T[], page: number): { items: T[]; totalPages: number; page: number } {
  const totalPages = Math.max(1, Math.ceil(list.length / PAGE_SIZE));
  const p = Math.min(Math.max(1, page), totalPages);
  return { items: list.slice((p - 1) * PAGE_SIZE, p * PAGE_SIZE), totalPages, page: p };
}

/** The full list asks for one row more than it shows: a ninth row means a next page. */
export const allListQuery = (page: number, status: string) => ({
  status: status || undefined,
  limit: PAGE_SIZE + 1,
  offset: (page - 1) * PAGE_SIZE,
});

export function allListPage(rows: readonly Receipt[], page: number) {
  return { items: rows.slice(0, PAGE_SIZE), totalPages: rows.length > PAGE_SIZE ? page + 1 : page };
}
