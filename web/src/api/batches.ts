// Code batches: issue, list, statistics, exports and binding a whole batch.
import { queryOptions } from "@tanstack/react-query";
import {
  batchBindResult,
  batchCsv,
  batchList,
  batchStats,
  issueHead,
  issueResult,
  type Batch,
  type BatchBindResult,
  type BatchCsv,
  type BatchStats,
  type BindTarget,
  type CodeStatusKey,
  type IssueHead,
  type IssueRequest,
  type IssueResult,
  type StatusCounts,
} from "@contract/batches.ts";
export { QR_ARCHIVE_MAX_CODES } from "@contract/batches.ts";
import { getBlob, getJson, path, postJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export type {
  Batch,
  BatchBindResult,
  BatchCsv,
  BatchStats,
  BindTarget,
  CodeStatusKey,
  IssueHead,
  IssueRequest,
  IssueResult,
  StatusCounts,
};

/**
 * POST /quorin/codes/batch; the same `idempotencyKey` always answers with the
 * same batch. `onHead` gets the batch's id, count and range as soon as they
 * have arrived, while the tokens (~17 MB for a million) still stream in.
 */
export const issueBatch = (req: IssueRequest, onHead?: (head: IssueHead) => void) =>
  postJson(
    "/quorin/codes/batch",
    { ...req },
    {
      shape: issueResult,
      head: onHead ? { before: "tokens", shape: issueHead, receive: (head) => onHead(head as IssueHead) } : undefined,
    },
  );

/** GET /quorin/codes/batches */
export const listBatches = (signal?: AbortSignal) => getJson("/quorin/codes/batches", { signal, shape: batchList });

/** GET /quorin/codes/batch/{batchId}/stats */
export const getBatchStats = (batchId: string, signal?: AbortSignal) =>
  getJson(path`/quorin/codes/batch/${batchId}/stats`, { signal, shape: batchStats });

/** GET /quorin/codes/batch/{batchId}/export: the printing file's text as `{ csv }`. */
export const exportBatchCsv = (batchId: string) =>
  getJson(path`/quorin/codes/batch/${batchId}/export`, { shape: batchCsv });

/** GET /quorin/codes/batch/{batchId}/export-qr?domain=…: a ZIP of QR images (short error form). */
export const exportBatchQr = (batchId: string, domain?: string) =>
  getBlob(withQuery(path`/quorin/codes/batch/${batchId}/export-qr`, { domain }));

/** POST /quorin/codes/batch/{batchId}/bind: binds the batch's printed codes. */
export const bindBatch = (batchId: string, target: BindTarget) =>
  postJson(path`/quorin/codes/batch/${batchId}/bind`, { ...target }, { shape: batchBindResult });

export const batchKeys = {
  ...familyKeys("batches"),
  list: () => ["batches", "list"] as const,
  stats: (batchId: string) => ["batches", "stats", batchId] as const,
};

export const batchQueries = {
  list: () => queryOptions({ queryKey: batchKeys.list(), queryFn: ({ signal }) => listBatches(signal) }),
  stats: (batchId: string) =>
    queryOptions({ queryKey: batchKeys.stats(batchId), queryFn: ({ signal }) => getBatchStats(batchId, signal) }),
};
