// Serialised items of a SKU and the code ↔ serial bulk import: the binding and
// serialization pages and the simulator.
import { bool, list, num, optional, record, str, type Shape } from "./shape.ts";

export interface SerialItem {
  id: string;
  skuId: string;
  serial: string;
  lot?: string;
  mfgDate?: string;
  boundToken?: string;
  /** Status of the bound code, when it still exists. */
  boundStatus?: string;
  createdAt: number;
}

/** One line of the import table, as the page sends it. */
export interface ImportRow {
  token: string;
  serial: string;
  lot?: string;
  mfgDate?: string;
}

/** POST /quorin/serialization/items/bulk */
export interface ImportRequest {
  skuId: string;
  rows: ImportRow[];
  dryRun: boolean;
}

export interface ImportProblem {
  /** 1-based line of the rows sent. */
  row: number;
  token: string;
  serial: string;
  reason: string;
}

export interface ImportAnswer {
  /** True for a check: nothing was bound. */
  dryRun: boolean;
  /** Rows bound (or bindable, for a check). */
  bound: number;
  errors: ImportProblem[];
}

export const serialItem: Shape<SerialItem> = record<SerialItem>({
  id: str,
  serial: str,
  lot: optional(str),
  mfgDate: optional(str),
  boundToken: optional(str),
  boundStatus: optional(str),
  createdAt: num,
});
export const serialItemList: Shape<SerialItem[]> = list(serialItem);

export const importAnswer: Shape<ImportAnswer> = record<ImportAnswer>({
  dryRun: bool,
  bound: num,
  errors: list(record<ImportProblem>({ token: str, serial: str, reason: str })),
});
