// The demo enterprise's receipts: a review queue of twelve and decided ones,
// uploaded by the seeded profiles for the live campaigns.
import type { SimContext } from "../../context.ts";
import type { Seeded } from "../../enterprise-state.ts";
import { HOUR, SEED_IDS, type SeedContext } from "../../state.ts";
import { campaigns } from "../campaigns/store.ts";
import { cdp } from "../cdp/store.ts";
import type { ReceiptRecord } from "./store.ts";

const STORES = ["华联超市 静安店", "永辉超市 天府店", "全家 FamilyMart", "盒马鲜生 滨江店", "天猫旗舰店"];
const ITEMS = ["启衡山泉水 550ml ×12", "启衡绿茶礼盒 6 罐装", "启衡每日坚果 30 袋"];

export function seedReceipts(s: SeedContext, ctx: SimContext): Seeded<ReceiptRecord[], undefined> {
  const { prng, anchor } = s;
  const profiles = cdp.of(ctx, SEED_IDS.demoOrg).live();
  const live = campaigns.of(ctx, SEED_IDS.demoOrg).campaigns.filter((c) => c.status === "active");
  const statuses: ReceiptRecord["status"][] = [
    ...Array<string>(12).fill("review"),
    ...Array<string>(7).fill("verified"),
    ...Array<string>(4).fill("rejected"),
    ...Array<string>(3).fill("pending"),
  ];
  const list: ReceiptRecord[] = statuses.map((status, i) => {
    const p = profiles[i % Math.max(1, profiles.length)];
    const amount = prng.int(8, 400) + prng.int(0, 99) / 100;
    const parsed: Record<string, unknown> = {
      store: prng.pick(STORES),
      amount,
      currency: "CNY",
      date: new Date(anchor - (i + 1) * 7 * HOUR).toISOString().slice(0, 10),
      items: prng.pick(ITEMS),
      ...(i % 3 === 0 ? { invoiceNo: `INV-${prng.hex(8).toUpperCase()}` } : {}),
      ...(i % 4 === 0
        ? { cashier: `收银员 ${prng.int(1, 30)}`, payment: prng.pick(["微信支付", "支付宝", "银行卡"]) }
        : {}),
    };
    return {
      id: prng.id("rct"),
      status,
      ...(i % 6 === 5 ? {} : { fraudScore: prng.int(0, 95) }),
      parsed,
      ...(status === "rejected" ? { rejectReason: prng.pick(["小票模糊无法识别", "重复上传", "非活动门店"]) } : {}),
      ts: anchor - (i + 1) * 7 * HOUR + prng.int(0, 50) * 60_000,
      ...(p ? { profileId: p.id } : {}),
      ...(live[0] ? { campaignId: live[0].id } : {}),
    };
  });
  return { orgs: { [SEED_IDS.demoOrg]: list } };
}
