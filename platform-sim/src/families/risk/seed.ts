// The demo enterprise's risk events: open ones of every tier and a few
// already disposed, some about the seeded gift-box codes.
import type { SimContext } from "../../context.ts";
import type { Seeded } from "../../enterprise-state.ts";
import { DAY, HOUR, MINUTE, SEED_IDS, type SeedContext } from "../../state.ts";
import { codePlatform } from "../code-platform/store.ts";
import { RiskStore, type RiskEvent } from "./store.ts";

export function seedRisk(s: SeedContext, ctx: SimContext): Seeded<RiskStore, undefined> {
  const store = new RiskStore(ctx.now, (prefix) => s.prng.id(prefix));
  const { codes } = codePlatform.of(ctx, SEED_IDS.demoOrg);
  const index = codePlatform.seedIndex(ctx);
  const gift = codes.batchTokens(index.skuBatchId, 0, 60);
  const ago = (ms: number) => s.anchor - ms;
  const dev = () => `dev_${s.prng.hex(10)}`;
  const seeded: (Omit<RiskEvent, "id" | "tier" | "action" | "ts"> & { ts: number })[] = [
    {
      subjectType: "device",
      subjectId: dev(),
      score: 96,
      reasons: ["同一设备 10 分钟内扫码 38 次", "模拟器特征"],
      signals: { scansPer10m: 38, emulator: true, distinctTokens: 31 },
      ts: ago(2 * HOUR),
    },
    {
      subjectType: "ip",
      subjectId: "203.0.113.45",
      score: 88,
      reasons: ["IP 位于数据中心网段", "1 小时内跨 6 个批次扫码"],
      signals: { ipType: "datacenter", asn: "AS14061", batches: 6 },
      ts: ago(9 * HOUR),
    },
    {
      subjectType: "token",
      subjectId: gift[41]!,
      score: 83,
      reasons: ["短时间跨省扫码(杭州 → 深圳 12 分钟)", "扫码地与授权区域不符"],
      signals: { geoVelocityKmH: 5400, authorizedRegion: "上海", scanRegions: ["浙江", "广东"] },
      ts: ago(1 * DAY + 3 * HOUR),
    },
    {
      subjectType: "profile",
      subjectId: `prf_${s.prng.hex(10)}`,
      score: 71,
      reasons: ["设备指纹与 5 个画像关联"],
      signals: { linkedProfiles: 5, sharedDevice: true },
      ts: ago(2 * DAY),
    },
    {
      subjectType: "token",
      subjectId: gift[17]!,
      score: 64,
      reasons: ["激活后 30 天无复扫却在二手平台出现"],
      signals: { marketplace: "xianyu", daysSinceActivation: 30 },
      ts: ago(3 * DAY + 7 * HOUR),
    },
    {
      subjectType: "device",
      subjectId: dev(),
      score: 57,
      reasons: ["夜间批量扫码", "UA 与设备型号不符"],
      signals: { hour: 3, scans: 14, uaMismatch: true },
      ts: ago(4 * DAY + 40 * MINUTE),
    },
    {
      subjectType: "session",
      score: 52,
      reasons: ["验真页被脚本高频刷新"],
      signals: { requestsPerMinute: 120 },
      ts: ago(5 * DAY),
    },
    {
      subjectType: "ip",
      subjectId: "198.51.100.23",
      score: 35,
      reasons: ["代理出口"],
      signals: { ipType: "proxy" },
      ts: ago(6 * DAY),
    },
    {
      subjectType: "device",
      subjectId: dev(),
      score: 91,
      reasons: ["同一设备激活 12 个礼盒码"],
      signals: { activations: 12 },
      disposition: "blacklist",
      disposedBy: "林晓",
      disposedAt: ago(6 * DAY),
      disposedReason: "黄牛批量激活,已与渠道核实",
      ts: ago(7 * DAY),
    },
    {
      subjectType: "profile",
      subjectId: `prf_${s.prng.hex(10)}`,
      score: 61,
      reasons: ["同一手机号 3 天内注册 4 个账号"],
      signals: { accounts: 4 },
      disposition: "whitelist",
      disposedBy: "赵一鸣",
      disposedAt: ago(8 * DAY),
      ts: ago(9 * DAY),
    },
    {
      subjectType: "token",
      subjectId: gift[5]!,
      score: 78,
      reasons: ["扫码地与授权区域不符"],
      signals: { authorizedRegion: "上海", scanRegion: "四川" },
      disposition: "escalate",
      disposedBy: "林晓",
      disposedAt: ago(10 * DAY),
      disposedReason: "转渠道经理核实",
      ts: ago(11 * DAY),
    },
  ];
  for (const event of seeded) store.raise(event);
  return { orgs: { [SEED_IDS.demoOrg]: store } };
}
