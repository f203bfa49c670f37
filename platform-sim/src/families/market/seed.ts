// The market's catalogue is the platform's, the same for every enterprise;
// what an enterprise was granted starts empty.
export interface SkillListing {
  slug: string;
  title: string;
  briefIntro: string;
  coverUrl: string;
  installCount: number;
  category: string;
  developer: string;
  applicableScenarios: string[];
  /** Granting needs an administrator's approval on the platform. */
  needsApproval?: boolean;
}

export const SKILLS: SkillListing[] = [
  {
    slug: "batch-daily-report",
    title: "批次日报",
    briefIntro: "每天汇总各批次的发码、激活与扫码数量。",
    coverUrl: "",
    installCount: 128,
    category: "报表",
    developer: "Quorin 官方",
    applicableScenarios: ["生成昨天的批次日报", "对比本周与上周的扫码量"],
  },
  {
    slug: "scan-insight",
    title: "扫码洞察",
    briefIntro: "按地区与时段分析扫码分布,找出异常峰值。",
    coverUrl: "",
    installCount: 64,
    category: "分析",
    developer: "Quorin 官方",
    applicableScenarios: ["最近 7 天哪个省份扫码最多?"],
  },
  {
    slug: "campaign-helper",
    title: "活动助手",
    briefIntro: "起草营销活动方案并估算预算。",
    coverUrl: "",
    installCount: 0,
    category: "营销",
    developer: "增长团队",
    applicableScenarios: ["帮我起草一个中秋扫码抽奖活动"],
    needsApproval: true,
  },
];

export const SKILL_CATEGORIES = ["报表", "分析", "营销"];

export interface AgentListing {
  id: string;
  title: string;
  shortDesc: string;
  category: string;
  agentId: string;
  agentTemplateSnapshot: {
    iconUrl: string;
    coreFeatures: (string | { title: string; desc: string })[];
    onboardingJson: { items: { title: string; content: string; isScheduled: boolean }[] };
  };
}

export const AGENT_LISTINGS: AgentListing[] = [
  {
    id: "lst_inventory",
    agentId: "inventory",
    title: "库存巡检员",
    shortDesc: "盯住码库存,低于阈值时提醒补码。",
    category: "运营",
    agentTemplateSnapshot: {
      iconUrl: "",
      coreFeatures: ["库存阈值提醒", { title: "补码建议", desc: "按近 30 天消耗估算补码数量" }],
      onboardingJson: {
        items: [
          { title: "查看库存", content: "现在各号段还剩多少码?", isScheduled: false },
          { title: "每日巡检", content: "每天 9 点检查码库存", isScheduled: true },
        ],
      },
    },
  },
  {
    id: "lst_risk",
    agentId: "risk-watch",
    title: "风控值班员",
    shortDesc: "发现异常扫码并整理证据。",
    category: "风控",
    agentTemplateSnapshot: {
      iconUrl: "",
      coreFeatures: ["异常扫码识别"],
      onboardingJson: { items: [{ title: "今日异常", content: "今天有异常扫码吗?", isScheduled: false }] },
    },
  },
];

export interface ConnectorListing {
  platformId: string;
  name: string;
  description: string;
  iconUrl: string;
  categories: string[];
  capabilityDetail: { name: string; desc: string }[];
  examplePrompts: string[];
  skillSlug?: string;
}

export const CONNECTORS: ConnectorListing[] = [
  {
    platformId: "erp-sync",
    name: "ERP 同步",
    description: "把批次与出库单同步到企业 ERP。",
    iconUrl: "",
    categories: ["企业系统"],
    capabilityDetail: [{ name: "出库单同步", desc: "按批次推送出库记录" }],
    examplePrompts: ["把今天的出库单同步到 ERP"],
    skillSlug: "erp-sync-skill",
  },
  {
    platformId: "crm-bridge",
    name: "CRM 桥接",
    description: "把扫码用户画像写入 CRM。",
    iconUrl: "",
    categories: ["营销"],
    capabilityDetail: [{ name: "画像写入", desc: "同步标签与积分" }],
    examplePrompts: [],
  },
];

/** A connector's skill: not listed in the store, granted by connecting. */
export const CONNECTOR_SKILLS: SkillListing[] = [
  {
    slug: "erp-sync-skill",
    title: "ERP 同步",
    briefIntro: "ERP 连接器的技能。",
    coverUrl: "",
    installCount: 0,
    category: "企业系统",
    developer: "Quorin 官方",
    applicableScenarios: [],
  },
];

export const CRON_TEMPLATES = [
  {
    id: "tpl_daily_report",
    title: "每日批次日报",
    description: "每天早上汇总昨天的发码与扫码。",
    cronExpr: "0 9 * * *",
    payloadMessage: "生成昨天的批次日报",
  },
  {
    id: "tpl_weekly_risk",
    title: "每周风控复盘",
    description: "每周一整理上周的异常扫码。",
    cronExpr: "0 9 * * 1",
    payloadMessage: "整理上周的异常扫码",
  },
];
