// Serialised items of a SKU and the code ↔ serial bulk import.
import { queryOptions } from "@tanstack/react-query";
import {
  importAnswer,
  serialItemList,
  type ImportAnswer,
  type ImportProblem,
  type ImportRequest,
  type ImportRow,
  type SerialItem,
} from "@contract/serialization.ts";
import { familyKeys } from "./query";
import { getJson, postJson, withQuery } from "./endpoint";

export type { ImportAnswer, ImportProblem, ImportRequest, ImportRow, SerialItem };

/** POST /quorin/serialization/items/bulk; `dryRun` false imports. */
export const importSerialItems = (skuId: string, rows: ImportRow[], dryRun = false) =>
  postJson("/quorin/serialization/items/bulk", { skuId, rows, dryRun } satisfies ImportRequest, {
    shape: importAnswer,
  });

/** GET /quorin/serialization/items?skuId= */
export const listSerialItems = (skuId: string, signal?: AbortSignal) =>
  getJson(withQuery("/quorin/serialization/items", { skuId }), { signal, shape: serialItemList });

export const serialKeys = {
  ...familyKeys("serialization"),
  items: (skuId: string) => ["serialization", "items", skuId] as const,
};

export const serialQueries = {
  items: (skuId: string) =>
    queryOptions({ queryKey: serialKeys.items(skuId), queryFn: ({ signal }) => listSerialItems(skuId, signal) }),
};
