// Uploaded purchase receipts and their manual review: the receipts page and
// the simulator. Approving pays the campaign reward and reports the
// conversion; a receipt is decided once.
import { list, num, optional, record, str, time, type Shape } from "./shape.ts";

export type ReceiptStatus = "review" | "verified" | "rejected" | "pending";

export interface Receipt {
  id: string;
  status: ReceiptStatus | (string & {});
  /** 0 to 100; absent when not scored. */
  fraudScore?: number;
  parsed?: Record<string, unknown>;
  rejectReason?: string;
  ts: number | string;
  profileId?: string;
  campaignId?: string;
}

export interface ReceiptFilter {
  status?: string;
  limit?: number;
  offset?: number;
}

/** POST /quorin/receipts/{id}/review */
export interface ReviewDecision {
  decision: "approve" | "reject";
  reason?: string;
}

export const receipt: Shape<Receipt> = record<Receipt>({
  id: str,
  status: str,
  fraudScore: optional(num),
  parsed: optional(record<Record<string, unknown>>({})),
  rejectReason: optional(str),
  ts: time,
});
export const receiptList = list(receipt);
