// Sorting and paging of the batch history (on the client).
import { QR_ARCHIVE_MAX_CODES, type Batch } from "../../../api/batches";

export const HISTORY_PAGE_SIZE = 8;

export interface SortState {
  column: string;
  direction: "ascending" | "descending";
}

export const DEFAULT_SORT: SortState = { column: "createdAt", direction: "descending" };

const collator = new Intl.Collator("zh-CN");

function compareValues(a: unknown, b: unknown): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  // Absent values sort as the empty text.
  return collator.compare(
    a === undefined || a === null ? "" : String(a),
    b === undefined || b === null ? "" : String(b),
  );
}

/** Numbers compare numerically, anything else as text in zh-CN order; the sort is stable. */
export function sortBatches(batches: Batch[], sort: SortState): Batch[] {
  const sign = sort.direction === "ascending" ? 1 : -1;
  return batches
    .map((b, i) => ({ b, i }))
    .sort(
      (x, y) =>
        sign *
          compareValues(
            (x.b as unknown as Record<string, unknown>)[sort.column],
            (y.b as unknown as Record<string, unknown>)[sort.column],
          ) || x.i - y.i,
    )
    .map((x) => x.b);
}

export function pageCount(total: number, size = HISTORY_PAGE_SIZE): number {
  return Math.max(1, Math.ceil(total / size));
}

/** The rows of a page, the page number clamped to the last page. */
export function pageOf<T>(rows: T[], page: number, size = HISTORY_PAGE_SIZE): { page: number; rows: T[] } {
  const last = pageCount(rows.length, size);
  const p = Math.min(Math.max(1, Math.floor(page) || 1), last);
  return { page: p, rows: rows.slice((p - 1) * size, p * size) };
}

/** Why the QR archive of a batch this large is refused, said before the button is pressed. */
export function qrArchiveHint(count: number): string | undefined {
  return count > QR_ARCHIVE_MAX_CODES
    ? `二维码图包一次最多 ${QR_ARCHIVE_MAX_CODES} 个码,本批 ${count} 个:请用「导出 VDP CSV」交印刷厂生成二维码。`
    : undefined;
}
