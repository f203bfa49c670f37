// Loyalty, gift cards and repurchase codes: the loyalty and repurchase pages
// and the simulator. Times are ISO texts (the repurchase list sorts on them).
import { bool, list, num, optional, record, str, time, type Shape } from "./shape.ts";

// ---- repurchase codes ---------------------------------------------------------------

export type RoundTripStatus = "issued" | "redeemed" | "expired" | "void";

/** A repurchase discount code as listed. `value` is "{n}%" or "-{n}". */
export interface RoundTripCode {
  id: string;
  code: string;
  value: string;
  status: RoundTripStatus | string;
  issuedAt: string | number;
  redeemedAt?: string | number;
  orderRef?: string;
  redeemedAmount?: number;
  profileId?: string;
  expiresAt?: string | number;
}

/** POST /quorin/round-trip/issue */
export interface RoundTripIssueRequest {
  value: string;
  profileId?: string;
  expiresDays?: number;
}

export interface RoundTripIssueAnswer {
  id?: string;
  code: string;
  pushedToStore: boolean;
}

export const roundTripCode: Shape<RoundTripCode> = record<RoundTripCode>({
  id: str,
  code: str,
  value: str,
  status: str,
  issuedAt: time,
  redeemedAt: optional(time),
  orderRef: optional(str),
  redeemedAmount: optional(num),
});
export const roundTripList = list(roundTripCode);
export const roundTripIssueAnswer: Shape<RoundTripIssueAnswer> = record<RoundTripIssueAnswer>({
  code: str,
  pushedToStore: bool,
});

// ---- points ---------------------------------------------------------------------------

export interface EarnAction {
  id: string;
  action: string;
  points: number;
  enabled: boolean;
}

/** POST /quorin/loyalty/earn-actions: creates the action or sets its points. */
export interface EarnActionConfig {
  action: string;
  points: number;
}

export type CatalogType = "coupon" | "store_credit" | "gift_card" | "physical";
export const CATALOG_TYPES: readonly CatalogType[] = ["coupon", "store_credit", "gift_card", "physical"];

export interface CatalogItem {
  id: string;
  name: string;
  type: CatalogType | string;
  costPoints: number;
  enabled: boolean;
}

export interface CatalogDraft {
  name: string;
  type: string;
  costPoints: number;
}

export interface CatalogEdit {
  name: string;
  costPoints: number;
}

export interface PointsSummary {
  totalIssued: number;
  totalRedeemed: number;
  net: number;
}

export const earnAction: Shape<EarnAction> = record<EarnAction>({ action: str, points: num, enabled: bool });
export const earnActionList = list(earnAction);
export const catalogItem: Shape<CatalogItem> = record<CatalogItem>({
  id: str,
  name: str,
  type: str,
  costPoints: num,
  enabled: bool,
});
export const catalogList = list(catalogItem);
export const pointsSummary: Shape<PointsSummary> = record<PointsSummary>({
  totalIssued: num,
  totalRedeemed: num,
  net: num,
});

// ---- gift cards -----------------------------------------------------------------------

/** A gift card as the platform answers it. The code is a bearer value: it spends the balance. */
export interface GiftCard {
  code: string;
  balance: number;
  currency?: string;
  status: string;
  ownerProfile?: string;
  issuedAt?: string | number;
  deliveredAt?: string | number;
}

export interface GiftCardIssueRequest {
  balance: number;
  currency?: string;
  ownerProfile?: string;
}

export interface GiftCardBatchRequest extends GiftCardIssueRequest {
  count: number;
}

export interface GiftCardBatchAnswer {
  codes: string[];
  issued: number;
}

/** The void answer: fields merged into the page's row. */
export interface GiftCardVoidAnswer {
  code?: string;
  status?: string;
  balance?: number;
}

export const giftCard: Shape<GiftCard> = record<GiftCard>({
  code: str,
  balance: num,
  currency: optional(str),
  status: str,
});
export const giftCardBatchAnswer: Shape<GiftCardBatchAnswer> = record<GiftCardBatchAnswer>({
  codes: list(str),
  issued: num,
});
export const giftCardVoidAnswer: Shape<GiftCardVoidAnswer> = record<GiftCardVoidAnswer>({
  status: optional(str),
  balance: optional(num),
});
