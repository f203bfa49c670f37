// Seeded notifications of the demo members (part of the core seed: the core
// PRNG stream draws them after the members).
import { HOUR, SEED_IDS, type Notification, type SeedContext } from "../../state.ts";

interface NotificationTemplate {
  title: string;
  body: string;
  severity: Notification["severity"];
  type: string;
  category: string;
  data?: Record<string, unknown>;
}

const NOTIFICATION_TEMPLATES: NotificationTemplate[] = [
  {
    title: "发码批次已完成",
    body: "批次 B-2024-0612 共 10,000 枚码已生成,可前往码库查看。",
    severity: "success",
    type: "code.batch.completed",
    category: "code",
    data: { link: "/code-library" },
  },
  {
    title: "检测到异常扫码",
    body: "同一码在 10 分钟内于 3 个城市被扫描,疑似串货。",
    severity: "warning",
    type: "risk.anomaly.detected",
    category: "risk",
    data: { link: "/antiforgery", action: "dispose" },
  },
  {
    title: "假冒风险预警",
    body: "华东区域出现批量无效码扫描,请尽快核查。",
    severity: "critical",
    type: "risk.counterfeit.alert",
    category: "risk",
    data: { link: "/antiforgery", region: "华东" },
  },
  {
    title: "营销活动待审批",
    body: "「夏日扫码赢好礼」已提交审批。",
    severity: "info",
    type: "campaign.approval.requested",
    category: "campaign",
    data: { link: "/campaigns", action: "approve" },
  },
  {
    title: "小票待复核",
    body: "有 12 张小票等待人工复核。",
    severity: "info",
    type: "receipt.review.pending",
    category: "receipt",
    data: { link: "/receipts" },
  },
  {
    title: "平台版本更新",
    body: "控制台新版本已发布,建议升级以获得最新功能。",
    severity: "info",
    type: "system.release",
    category: "system",
  },
  {
    title: "Webhook 投递失败",
    body: "端点 https://hooks.demo.example/scan 连续 5 次投递失败。",
    severity: "warning",
    type: "devportal.webhook.failed",
    category: "integration",
    data: { link: "/devportal" },
  },
  {
    title: "成员加入企业",
    body: "新成员已接受邀请加入企业。",
    severity: "info",
    type: "team.member.joined",
    category: "team",
    data: { link: "/members" },
  },
];

export function seedNotifications(s: SeedContext): Notification[] {
  const { prng } = s;
  const out: Notification[] = [];
  const plan: Array<[string, number]> = [
    [SEED_IDS.admin, 14],
    [SEED_IDS.operator, 4],
    [SEED_IDS.noscope, 1],
    [SEED_IDS.lapsed, 1],
  ];
  for (const [userId, count] of plan) {
    for (let i = 0; i < count; i++) {
      const t = prng.pick(NOTIFICATION_TEMPLATES);
      // Newest first in seed order; the first few are unread.
      const ageMs = i === 0 ? 20_000 : i * prng.int(2, 14) * HOUR;
      out.push({
        id: prng.id("ntf"),
        userId,
        orgId: SEED_IDS.demoOrg,
        title: t.title,
        body: t.body,
        createdAt: s.ago(ageMs),
        isRead: i >= 5,
        severity: t.severity,
        type: t.type,
        category: t.category,
        ...(t.data ? { data: { ...t.data } } : {}),
      });
    }
  }
  return out;
}
