// Channel promoters, their personal codes and commissions: the promoters page
// and the simulator.
import { list, num, optional, record, str, time, type Shape } from "./shape.ts";

export type PromoterStatus = "active" | "disabled";

export interface Promoter {
  id: string;
  name: string;
  status: PromoterStatus | string;
  createdAt?: string | number;
}

export type CommissionStatus = "pending" | "approved" | "paid" | "rejected";

export interface Commission {
  id: string;
  promoterId?: string;
  orderRef: string;
  amount: number;
  status: CommissionStatus | string;
  createdAt?: string | number;
}

/** Commission amounts of one promoter by status; an absent status is 0. */
export interface PromoterSummary {
  total: number;
  byStatus: Partial<Record<CommissionStatus, number>>;
}

export interface PromoterCode {
  code: string;
}

export const promoter: Shape<Promoter> = record<Promoter>({ id: str, name: str, status: str });
export const promoterList = list(promoter);
export const commission: Shape<Commission> = record<Commission>({
  id: str,
  orderRef: str,
  amount: num,
  status: str,
  createdAt: optional(time),
});
export const commissionList = list(commission);
export const promoterSummary: Shape<PromoterSummary> = record<PromoterSummary>({
  total: num,
  byStatus: record<PromoterSummary["byStatus"]>({
    pending: optional(num),
    approved: optional(num),
    paid: optional(num),
    rejected: optional(num),
  }),
});
export const promoterCode: Shape<PromoterCode> = record<PromoterCode>({ code: str });
