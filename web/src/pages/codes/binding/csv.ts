// The code ↔ serial table of the serial import: parsing, column mapping and
// the rows sent to the platform. Quoted commas are not supported.
import type { ImportRow } from "../../../api/serialization";

export const TEMPLATE_FILE = "quorin-一物一码导入模板.csv";
export const TEMPLATE_HEADER = "token,serial,lot,mfgDate";

export function templateText(sampleTokens: [string, string]): string {
  return (
    [
      TEMPLATE_HEADER,
      `${sampleTokens[0]},SN-0001,L2026A,2026-06-01`,
      `${sampleTokens[1]},SN-0002,L2026A,2026-06-01`,
    ].join("\n") + "\n"
  );
}

function cell(raw: string): string {
  let c = raw.trim();
  if (c.startsWith('"')) c = c.slice(1);
  if (c.endsWith('"')) c = c.slice(0, -1);
  return c;
}

/** Lines (trimmed, empty ones dropped) split into cells (trimmed, one quote removed at each end). */
export function parseTable(text: string): string[][] {
  return text
    .split(/\r\n|\r|\n/)
    .map((l) => l.trim())
    .filter((l) => l !== "")
    .map((l) => l.split(",").map(cell));
}

/** Column indexes (0-based); `lot` and `mfgDate` are left out when not imported. */
export interface ColumnMapping {
  token: number;
  serial: number;
  lot?: number;
  mfgDate?: number;
}

export const DEFAULT_MAPPING: ColumnMapping = { token: 0, serial: 1 };

export function columnCount(lines: string[][]): number {
  return lines[0]?.length ?? 0;
}

/** Option labels "第 n 列", with the first line's cell (12 characters) in brackets when it has one. */
export function columnOptions(lines: string[][]): { index: number; label: string }[] {
  const first = lines[0] ?? [];
  return Array.from({ length: columnCount(lines) }, (_, i) => {
    const head = first[i] ? Array.from(first[i]).slice(0, 12).join("") : "";
    return { index: i, label: head ? `第 ${i + 1} 列(${head})` : `第 ${i + 1} 列` };
  });
}

export function sameColumnError(mapping: ColumnMapping): string | undefined {
  return mapping.token === mapping.serial ? "码号列与序列号列不能是同一列。" : undefined;
}

/** Data lines as import rows; a missing cell gives an empty code or serial. */
export function buildRows(lines: string[][], mapping: ColumnMapping, hasHeader: boolean): ImportRow[] {
  return (hasHeader ? lines.slice(1) : lines).map((cells) => {
    const row: ImportRow = { token: cells[mapping.token] ?? "", serial: cells[mapping.serial] ?? "" };
    if (mapping.lot !== undefined) row.lot = cells[mapping.lot] ?? "";
    if (mapping.mfgDate !== undefined) row.mfgDate = cells[mapping.mfgDate] ?? "";
    return row;
  });
}

/**
 * What a check was made of. The import is offered only while the last answer
 * was a dry run of exactly this: any change of SKU, text, header switch or
 * mapping makes a different key and so discards the check.
 */
export function importKey(skuId: string, rows: ImportRow[]): string {
  return JSON.stringify([skuId, rows]);
}

// Header names that say which field a column holds (compared trimmed, case-insensitive).
const HEADER_NAMES: Record<keyof ColumnMapping, string[]> = {
  token: ["token", "code", "码", "码号", "码值"],
  serial: ["serial", "sn", "序列号", "序号"],
  lot: ["lot", "batch", "批号", "批次号"],
  mfgDate: ["mfgdate", "mfg_date", "生产日期", "生产时间"],
};

/**
 * The mapping a header line names: each field goes to the column whose header
 * is one of its names; fields the header does not name keep `current`'s
 * column (lot and production date stay not imported). Code and serial on one
 * column would be refused, so then `current` stays as it is.
 */
export function mappingFromHeader(header: string[] | undefined, current: ColumnMapping): ColumnMapping {
  if (!header) return current;
  const names = header.map((h) => h.trim().toLowerCase());
  const next: ColumnMapping = { ...current };
  for (const field of Object.keys(HEADER_NAMES) as (keyof ColumnMapping)[]) {
    const at = names.findIndex((n) => HEADER_NAMES[field].includes(n));
    if (at >= 0) next[field] = at;
  }
  return sameColumnError(next) ? current : next;
}
