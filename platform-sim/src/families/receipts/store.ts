// Uploaded purchase receipts of one enterprise. A receipt in "review" is
// decided once: approving pays the campaign reward (a redemption), tags the
// profile and reports the conversion; rejecting keeps the reason.
import type { Receipt } from "../../../../contract/receipts.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { campaigns } from "../campaigns/store.ts";
import { seedReceipts } from "./seed.ts";

export interface ReceiptRecord extends Receipt {
  ts: number;
  decidedBy?: string;
  decidedAt?: number;
  conversionReported?: boolean;
}

export const receipts = enterpriseState<ReceiptRecord[]>("receipts", {
  empty: () => [],
  seed: (s, ctx) => seedReceipts(s, ctx),
  // Receipts are by the seeded profiles, for the seeded campaigns.
  after: [campaigns],
});

export function publicReceipt({ decidedBy: _b, decidedAt: _a, conversionReported: _c, ...r }: ReceiptRecord): Receipt {
  return structuredClone(r);
}
