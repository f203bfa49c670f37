// Channel promoters of each enterprise, their personal codes and the
// commissions of the orders they bring. Commission: pending → approved → paid,
// pending → paid, pending → rejected; every other step is refused. A deleted
// promoter's commissions stay; a disabled promoter gets no new codes.
import { randomBytes } from "node:crypto";
import type { Commission, CommissionStatus, Promoter, PromoterSummary } from "../../../../contract/promoters.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { seedPromoters } from "./seed.ts";

export interface PromoterRecord extends Promoter {
  status: "active" | "disabled";
  createdAt: number;
  codes: string[];
}

export interface CommissionRecord extends Commission {
  promoterId: string;
  status: CommissionStatus;
  createdAt: number;
  settledAt?: number;
}

/** The steps a commission may take. */
export const COMMISSION_STEPS: Record<CommissionStatus, readonly CommissionStatus[]> = {
  pending: ["approved", "paid", "rejected"],
  approved: ["paid"],
  paid: [],
  rejected: [],
};

const STATUS_LABEL: Record<CommissionStatus, string> = {
  pending: "待结算",
  approved: "已核准",
  paid: "已支付",
  rejected: "已驳回",
};

const iso = (ms: number) => new Date(ms).toISOString();

export class PromoterStore {
  promoters: PromoterRecord[] = [];
  commissions: CommissionRecord[] = [];

  constructor(
    private readonly now: () => number,
    private readonly nextId: (prefix: string) => string,
    private readonly random: (size: number) => Uint8Array = (n) => randomBytes(n),
  ) {}

  list(): Promoter[] {
    return [...this.promoters].sort((a, b) => b.createdAt - a.createdAt).map(promoterWire);
  }

  add(name: string): PromoterRecord {
    const p: PromoterRecord = { id: this.nextId("pmt"), name, status: "active", createdAt: this.now(), codes: [] };
    this.promoters.push(p);
    return p;
  }

  get(id: string): PromoterRecord {
    const p = this.promoters.find((x) => x.id === id);
    if (!p) fail(404, "导购不存在");
    return p;
  }

  remove(id: string): void {
    this.get(id);
    this.promoters = this.promoters.filter((p) => p.id !== id);
  }

  issueCode(id: string): string {
    const p = this.get(id);
    if (p.status !== "active") fail(409, `导购 ${p.name} 已停用,不能发专属码`);
    const bytes = this.random(4);
    const code = `PM-${Buffer.from(bytes).toString("hex").toUpperCase()}`;
    p.codes.push(code);
    return code;
  }

  summary(id: string): PromoterSummary {
    this.get(id);
    const byStatus: PromoterSummary["byStatus"] = {};
    let total = 0;
    for (const c of this.commissions) {
      if (c.promoterId !== id) continue;
      byStatus[c.status] = round2((byStatus[c.status] ?? 0) + c.amount);
      total += c.amount;
    }
    return { total: round2(total), byStatus };
  }

  listCommissions(): Commission[] {
    return [...this.commissions].sort((a, b) => b.createdAt - a.createdAt).map(commissionWire);
  }

  addCommission(promoterId: string, orderRef: string, amount: number): CommissionRecord {
    const c: CommissionRecord = {
      id: this.nextId("com"),
      promoterId,
      orderRef,
      amount,
      status: "pending",
      createdAt: this.now(),
    };
    this.commissions.push(c);
    return c;
  }

  settle(id: string, to: CommissionStatus): CommissionRecord {
    const c = this.commissions.find((x) => x.id === id);
    if (!c) fail(404, "佣金记录不存在");
    if (!COMMISSION_STEPS[c.status].includes(to)) {
      fail(409, `佣金已是「${STATUS_LABEL[c.status]}」,不能改为「${STATUS_LABEL[to]}」`);
    }
    c.status = to;
    c.settledAt = this.now();
    return c;
  }
}

const round2 = (n: number) => Math.round(n * 100) / 100;

export function promoterWire(p: PromoterRecord): Promoter {
  return { id: p.id, name: p.name, status: p.status, createdAt: iso(p.createdAt) };
}

export function commissionWire(c: CommissionRecord): Commission {
  return {
    id: c.id,
    promoterId: c.promoterId,
    orderRef: c.orderRef,
    amount: c.amount,
    status: c.status,
    createdAt: iso(c.createdAt),
  };
}

export const promoters = enterpriseState<PromoterStore>("promoters", {
  empty: (ctx: SimContext) =>
    new PromoterStore(
      () => ctx.now(),
      (p) => ctx.store.nextId(p),
    ),
  seed: (s, ctx) => seedPromoters(s, ctx),
});
