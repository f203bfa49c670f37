// Loyalty of each enterprise: repurchase discount codes, the points scheme
// (earn actions, the points-shop catalogue, points issued and redeemed) and
// gift cards. Times are kept as milliseconds and answered as ISO texts.
//
// Repurchase code: issued → redeemed (a repeat purchase, with order and
// amount), issued → expired (once its expiry passes; settled on every read),
// issued → void. Gift card: active → delivered flag; active → void (balance
// cleared); a void card cannot be delivered or voided again.
import { randomBytes } from "node:crypto";
import type {
  CatalogItem,
  CatalogType,
  EarnAction,
  GiftCard,
  PointsSummary,
  RoundTripCode,
  RoundTripStatus,
} from "../../../../contract/loyalty.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { reportDomains } from "../reports/store.ts";
import { seedLoyalty } from "./seed.ts";

const DAY = 24 * 60 * 60_000;

export interface RoundTripRecord {
  id: string;
  code: string;
  value: string;
  status: RoundTripStatus;
  issuedAt: number;
  expiresAt?: number;
  profileId?: string;
  redeemedAt?: number;
  orderRef?: string;
  redeemedAmount?: number;
  voidedAt?: number;
}

export interface GiftCardRecord {
  code: string;
  balance: number;
  currency?: string;
  status: "active" | "void";
  ownerProfile?: string;
  issuedAt: number;
  deliveredAt?: number;
  voidedAt?: number;
}

/** "{n}%" with 0 < n ≤ 100, or "-{n}" with n > 0; n may have two decimals. */
export function parseFaceValue(value: string): { kind: "percent" | "fixed"; amount: number } | undefined {
  const m = /^(-)?(\d+(?:\.\d{1,2})?)(%)?$/.exec(value);
  if (!m) return undefined;
  const amount = Number(m[2]);
  if (!(amount > 0)) return undefined;
  if (m[3] && !m[1]) return amount <= 100 ? { kind: "percent", amount } : undefined;
  if (m[1] && !m[3]) return { kind: "fixed", amount };
  return undefined;
}

const ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

/** A code of `length` characters from unambiguous letters and digits. */
export function codeChars(length: number, random: (size: number) => Uint8Array = (n) => randomBytes(n)): string {
  const bytes = random(length);
  let out = "";
  for (let i = 0; i < length; i++) out += ALPHABET[bytes[i]! % ALPHABET.length];
  return out;
}

const iso = (ms: number | undefined) => (ms === undefined ? undefined : new Date(ms).toISOString());

export class LoyaltyStore {
  roundTrip: RoundTripRecord[] = [];
  earnActions: EarnAction[] = [];
  catalog: CatalogItem[] = [];
  cards = new Map<string, GiftCardRecord>();
  pointsIssued = 0;
  pointsRedeemed = 0;
  /** Whether a store connection takes the codes issued (the push itself is the store's). */
  storeConnected = false;

  constructor(
    private readonly now: () => number,
    private readonly nextId: (prefix: string) => string,
    private readonly random: (size: number) => Uint8Array = (n) => randomBytes(n),
  ) {}

  // ---- repurchase codes ----------------------------------------------------------------

  /** Settles expiries due by now. */
  private settle(): void {
    const now = this.now();
    for (const r of this.roundTrip)
      if (r.status === "issued" && r.expiresAt !== undefined && r.expiresAt <= now) r.status = "expired";
  }

  listRoundTrip(profileId?: string): RoundTripCode[] {
    this.settle();
    return this.roundTrip
      .filter((r) => profileId === undefined || r.profileId === profileId)
      .sort((a, b) => b.issuedAt - a.issuedAt)
      .map((r) => roundTripWire(r));
  }

  issueRoundTrip(value: string, profileId?: string, expiresDays?: number): RoundTripRecord {
    if (!parseFaceValue(value)) fail(400, `面额无效:${value}(百分比 1–100%,或 -金额)`);
    let code: string;
    do code = `RT-${codeChars(8, this.random)}`;
    while (this.roundTrip.some((r) => r.code === code));
    const issuedAt = this.now();
    const record: RoundTripRecord = {
      id: this.nextId("rtc"),
      code,
      value,
      status: "issued",
      issuedAt,
      ...(expiresDays ? { expiresAt: issuedAt + expiresDays * DAY } : {}),
      ...(profileId ? { profileId } : {}),
    };
    this.roundTrip.push(record);
    return record;
  }

  private roundTripById(id: string): RoundTripRecord {
    this.settle();
    const r = this.roundTrip.find((x) => x.id === id);
    if (!r) fail(404, "折扣码不存在");
    return r;
  }

  voidRoundTrip(id: string): RoundTripRecord {
    const r = this.roundTripById(id);
    if (r.status !== "issued") fail(409, `只有已发的折扣码可以作废(当前:${r.status})`);
    r.status = "void";
    r.voidedAt = this.now();
    return r;
  }

  /** A repeat purchase redeems the code (the store writes it back). */
  redeemRoundTrip(code: string, orderRef?: string, amount?: number): RoundTripRecord {
    this.settle();
    const r = this.roundTrip.find((x) => x.code === code);
    if (!r) fail(404, "折扣码不存在");
    if (r.status !== "issued") fail(409, `折扣码不可核销(当前:${r.status})`);
    r.status = "redeemed";
    r.redeemedAt = this.now();
    if (orderRef) r.orderRef = orderRef;
    if (amount !== undefined) r.redeemedAmount = amount;
    return r;
  }

  // ---- points ---------------------------------------------------------------------------

  configureEarnAction(action: string, points: number): EarnAction {
    const existing = this.earnActions.find((a) => a.action === action);
    if (existing) {
      existing.points = points;
      return existing;
    }
    const created: EarnAction = { id: this.nextId("ern"), action, points, enabled: true };
    this.earnActions.push(created);
    return created;
  }

  earnAction(action: string): EarnAction {
    const a = this.earnActions.find((x) => x.action === action);
    if (!a) fail(404, `赚分动作不存在:${action}`);
    return a;
  }

  deleteEarnAction(action: string): void {
    this.earnAction(action);
    this.earnActions = this.earnActions.filter((a) => a.action !== action);
  }

  createItem(name: string, type: CatalogType, costPoints: number): CatalogItem {
    const item: CatalogItem = { id: this.nextId("cat"), name, type, costPoints, enabled: true };
    this.catalog.push(item);
    return item;
  }

  item(id: string): CatalogItem {
    const item = this.catalog.find((x) => x.id === id);
    if (!item) fail(404, "兑换标的不存在");
    return item;
  }

  deleteItem(id: string): void {
    this.item(id);
    this.catalog = this.catalog.filter((x) => x.id !== id);
  }

  summary(): PointsSummary {
    return {
      totalIssued: this.pointsIssued,
      totalRedeemed: this.pointsRedeemed,
      net: this.pointsIssued - this.pointsRedeemed,
    };
  }

  // ---- gift cards -----------------------------------------------------------------------

  issueCard(balance: number, currency?: string, ownerProfile?: string): GiftCardRecord {
    let code: string;
    do code = `GC-${codeChars(4, this.random)}-${codeChars(4, this.random)}-${codeChars(4, this.random)}`;
    while (this.cards.has(code));
    const card: GiftCardRecord = {
      code,
      balance,
      status: "active",
      issuedAt: this.now(),
      ...(currency ? { currency } : {}),
      ...(ownerProfile ? { ownerProfile } : {}),
    };
    this.cards.set(code, card);
    return card;
  }

  card(code: string): GiftCardRecord {
    const card = this.cards.get(code.trim().toUpperCase());
    if (!card) fail(404, "礼品卡不存在");
    return card;
  }

  deliverCard(code: string): GiftCardRecord {
    const card = this.card(code);
    if (card.status === "void") fail(409, "礼品卡已作废,不能送达");
    if (card.deliveredAt !== undefined) fail(409, "礼品卡已送达");
    card.deliveredAt = this.now();
    return card;
  }

  voidCard(code: string): GiftCardRecord {
    const card = this.card(code);
    if (card.status === "void") fail(409, "礼品卡已作废");
    card.status = "void";
    card.balance = 0;
    card.voidedAt = this.now();
    return card;
  }

  /** What the reports read: cards by status (a delivered card counts as "delivered") and the balance still to spend. */
  giftCardFigures(): { byStatus: Record<string, number>; outstandingBalance: number } {
    const byStatus: Record<string, number> = {};
    let outstandingBalance = 0;
    for (const card of this.cards.values()) {
      const key = card.status === "active" && card.deliveredAt !== undefined ? "delivered" : card.status;
      byStatus[key] = (byStatus[key] ?? 0) + 1;
      if (card.status === "active") outstandingBalance += card.balance;
    }
    return { byStatus, outstandingBalance };
  }
}

export function roundTripWire(r: RoundTripRecord): RoundTripCode {
  return {
    id: r.id,
    code: r.code,
    value: r.value,
    status: r.status,
    issuedAt: iso(r.issuedAt)!,
    ...(r.redeemedAt !== undefined ? { redeemedAt: iso(r.redeemedAt) } : {}),
    ...(r.orderRef ? { orderRef: r.orderRef } : {}),
    ...(r.redeemedAmount !== undefined ? { redeemedAmount: r.redeemedAmount } : {}),
    ...(r.profileId ? { profileId: r.profileId } : {}),
    ...(r.expiresAt !== undefined ? { expiresAt: iso(r.expiresAt) } : {}),
  };
}

export function cardWire(c: GiftCardRecord): GiftCard {
  return {
    code: c.code,
    balance: c.balance,
    status: c.status,
    issuedAt: iso(c.issuedAt),
    ...(c.currency ? { currency: c.currency } : {}),
    ...(c.ownerProfile ? { ownerProfile: c.ownerProfile } : {}),
    ...(c.deliveredAt !== undefined ? { deliveredAt: iso(c.deliveredAt) } : {}),
  };
}

export const loyalty = enterpriseState<LoyaltyStore, { profileIds: string[] }>("loyalty", {
  empty: (ctx: SimContext) =>
    new LoyaltyStore(
      () => ctx.now(),
      (p) => ctx.store.nextId(p),
    ),
  seed: (s, ctx) => seedLoyalty(s, ctx),
  // The seed binds codes to the reports' profiles.
  after: [reportDomains],
});
