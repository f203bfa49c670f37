// The demo enterprise's campaigns in every status, with redemptions by the
// seeded profiles of the codes they really scanned.
import type { SimContext } from "../../context.ts";
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, SEED_IDS, type SeedContext } from "../../state.ts";
import { cdp } from "../cdp/store.ts";
import type { CampaignRecord, CampaignState, RedemptionRecord } from "./store.ts";

const MARKETER_ID = SEED_IDS.marketer;

export function seedCampaigns(s: SeedContext, ctx: SimContext): Seeded<CampaignState, undefined> {
  const { prng, anchor } = s;
  const profiles = cdp.of(ctx, SEED_IDS.demoOrg).live();
  const segments = cdp.of(ctx, SEED_IDS.demoOrg).activeSegments();
  const base = (ago: number) => ({ createdAt: anchor - ago, id: prng.id("cmp") });
  const list: CampaignRecord[] = [
    {
      ...base(30 * DAY),
      name: "春季扫码满减",
      type: "coupon",
      status: "active",
      reward: { kind: "coupon", discountType: "amount_off", value: 10, threshold: 50, currency: "CNY" },
      rules: { timeWindow: { start: "2026-03-01", end: "2026-12-31", dailyHours: [9, 22] }, region: { allow: ["CN"] } },
      needsApproval: false,
      createdBy: SEED_IDS.admin,
    },
    {
      ...base(20 * DAY),
      name: "夏日扫码赢好礼",
      type: "lottery",
      status: "pending_approval",
      reward: {
        kind: "lottery",
        winRate: 0.05,
        prizes: [
          { name: "一等奖 旅行箱", weight: 1 },
          { name: "二等奖 保温杯", weight: 9 },
        ],
      },
      needsApproval: true,
      inventoryTotal: 500,
      createdBy: MARKETER_ID,
      submittedBy: MARKETER_ID,
    },
    {
      ...base(14 * DAY),
      name: "老客复购返现",
      type: "cashback",
      status: "paused",
      reward: { kind: "cashback", mode: "percent", value: 5, currency: "CNY" },
      rules: segments[0] ? { audience: { segments: [segments[0].id] }, frequency: { perPerson: 3 } } : undefined,
      needsApproval: false,
      createdBy: SEED_IDS.admin,
    },
    {
      ...base(5 * DAY),
      name: "礼盒赠帆布袋",
      type: "gift",
      status: "draft",
      reward: { kind: "gift", name: "品牌帆布袋", sku: "BAG-01" },
      needsApproval: false,
      createdBy: SEED_IDS.admin,
    },
    {
      ...base(90 * DAY),
      name: "春节红包",
      type: "cashback",
      status: "ended",
      reward: { kind: "cashback", mode: "fixed", value: 8, currency: "CNY" },
      needsApproval: false,
      createdBy: SEED_IDS.admin,
    },
  ];
  for (const c of list) if (c.rules === undefined) delete c.rules;

  const redemptions: RedemptionRecord[] = [];
  for (const c of list.filter((x) => x.status !== "draft" && x.status !== "pending_approval")) {
    for (const p of profiles.slice(0, 8 + prng.int(0, 6))) {
      if (!prng.chance(0.6)) continue;
      const code = p.codes[0];
      redemptions.push({
        id: prng.id("rdm"),
        campaignId: c.id,
        ...(prng.chance(0.85) ? { profileId: p.id } : {}),
        ...(code ? { code } : {}),
        status: c.type === "lottery" ? (prng.chance(0.2) ? "won" : "lost") : prng.pick(["won", "redeemed"]),
        ts: Math.min(p.lastSeen + prng.int(1, 48) * 3_600_000, anchor - 60_000),
      });
    }
  }
  return { orgs: { [SEED_IDS.demoOrg]: { campaigns: list, redemptions } } };
}
