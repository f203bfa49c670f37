// Serialised items of a SKU and the code ↔ serial bulk import.
import { queryOptions } from "@tanstack/react-query";
import { familyKeys } from "./query";
import { getJson, postJson, withQuery } from "./endpoint";

export interface SerialItem {
  id: string;
  serial: string;
  lot?: string;
  mfgDate?: string;
  boundToken?: string;
  boundStatus?: string;
  createdAt: number | string;
}

export interface ImportRow {
  token: string;
  serial: string;
  lot?: string;
  mfgDate?: string;
}

export interface ImportAnswer {
  dryRun: boolean;
  bound: number;
  errors: { token?: string; serial?: string; reason: string }[];
}

/** POST /quorin/serialization/items/bulk; `dryRun` false imports. */
export const importSerialItems = (skuId: string, rows: ImportRow[], dryRun = false) =>
  postJson<ImportAnswer>("/quorin/serialization/items/bulk", { skuId, rows, dryRun });

/** GET /quorin/serialization/items?skuId= */
export const listSerialItems = (skuId: string, signal?: AbortSignal) =>
  getJson<SerialItem[]>(withQuery("/quorin/serialization/items", { skuId }), { signal });

export const serialKeys = {
  ...familyKeys("serialization"),
  items: (skuId: string) => ["serialization", "items", skuId] as const,
};

export const serialQueries = {
  items: (skuId: string) =>
    queryOptions({ queryKey: serialKeys.items(skuId), queryFn: ({ signal }) => listSerialItems(skuId, signal) }),
};
