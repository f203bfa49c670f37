// Uploaded receipts and their manual review.
import { queryOptions } from "@tanstack/react-query";
import {
  receipt,
  receiptList,
  type Receipt,
  type ReceiptFilter,
  type ReceiptStatus,
  type ReviewDecision,
} from "@contract/receipts.ts";
import { getJson, path, postJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export type { Receipt, ReceiptFilter, ReceiptStatus, ReviewDecision };

/** GET /quorin/receipts/review/queue */
export const listReviewQueue = (signal?: AbortSignal) =>
  getJson("/quorin/receipts/review/queue", { signal, shape: receiptList });

/** GET /quorin/receipts with optional status, limit, offset */
export const listReceipts = (f: ReceiptFilter, signal?: AbortSignal) =>
  getJson(withQuery("/quorin/receipts", { status: f.status, limit: f.limit, offset: f.offset }), {
    signal,
    shape: receiptList,
  });

/** GET /quorin/receipts/{id} */
export const getReceipt = (id: string, signal?: AbortSignal) =>
  getJson(path`/quorin/receipts/${id}`, { signal, shape: receipt });

/** POST /quorin/receipts/{id}/review: the reason only with a rejection. */
export const reviewReceipt = (id: string, d: ReviewDecision) =>
  postJson<unknown>(path`/quorin/receipts/${id}/review`, {
    decision: d.decision,
    reason: d.decision === "reject" ? d.reason : undefined,
  });

export const receiptKeys = {
  ...familyKeys("receipts"),
  queue: () => ["receipts", "queue"] as const,
  list: (f: ReceiptFilter) => ["receipts", "list", f] as const,
  one: (id: string) => ["receipts", "one", id] as const,
};

export const receiptQueries = {
  queue: () => queryOptions({ queryKey: receiptKeys.queue(), queryFn: ({ signal }) => listReviewQueue(signal) }),
  list: (f: ReceiptFilter) =>
    queryOptions({ queryKey: receiptKeys.list(f), queryFn: ({ signal }) => listReceipts(f, signal) }),
  one: (id: string) => queryOptions({ queryKey: receiptKeys.one(id), queryFn: ({ signal }) => getReceipt(id, signal) }),
};
