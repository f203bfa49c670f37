// The platform's scope catalogue as the administration pages and the simulator
// share it. Every row is `namespace:resource:action`; the product's own rows
// and the shared rows are the platform's, the other applications' rows are
// carried as opaque data (the console only groups, counts and offers them).
//
// Rows are written compactly: a category holds resources, each with the
// actions it offers; a description is either given or made from the action
// word and the resource's label.

export interface ScopeRecord {
  name: string;
  /** Shown in tooltips (Chinese, as the platform describes it). */
  description: string;
  /** Grouping key; labelled through CATEGORY_LABELS_ZH. */
  category: string;
}

const ACTION_WORDS: Record<string, string> = {
  read: "查看",
  create: "创建",
  update: "编辑",
  manage: "管理",
  delete: "删除",
  act: "执行",
  configure: "配置",
  approve: "审批",
  export: "导出",
  assign: "分配",
  use: "使用",
};

/** `resource` label, then `action[=description]` entries. */
type Resource = [resource: string, label: string, actions: string];

function rows(namespace: string, category: string, resources: Resource[]): ScopeRecord[] {
  const out: ScopeRecord[] = [];
  for (const [resource, label, actions] of resources) {
    for (const entry of actions.split(",")) {
      const [action, given] = entry.split("=") as [string, string | undefined];
      out.push({
        name: `${namespace}:${resource}:${action}`,
        description: given ?? `${ACTION_WORDS[action] ?? action}${label}`,
        category,
      });
    }
  }
  return out;
}

// --- the product's own namespace ------------------------------------------------

const QUORIN: Array<[string, string]> = [
  ["quorin:code:create", "发号/批次/导出码"],
  ["quorin:code:manage", "管理码/段/批次"],
  ["quorin:code:act", "执行会员签到和挑战进度操作"],
  ["quorin:code:read", "查看码与批次"],
  ["quorin:binding:create", "绑定码(printed→assigned)"],
  ["quorin:binding:update", "改绑(active 冻结约束)"],
  ["quorin:binding:read", "查看绑定"],
  ["quorin:experience:create", "创建 no-code 体验"],
  ["quorin:experience:update", "编辑体验"],
  ["quorin:experience:manage", "发布/归档/管理体验"],
  ["quorin:experience:read", "查看体验"],
  ["quorin:campaign:create", "创建营销活动"],
  ["quorin:campaign:manage", "管理活动/库存"],
  ["quorin:campaign:approve", "审批大奖/预算"],
  ["quorin:campaign:read", "查看活动"],
  ["quorin:receipt:read", "查看小票"],
  ["quorin:receipt:approve", "人工复核小票"],
  ["quorin:profile:read", "查看画像/分群"],
  ["quorin:profile:manage", "管理画像/标签/分群"],
  ["quorin:profile:act", "生态消费方 S2S 身份归并 resolve"],
  ["quorin:activation:manage", "管理回灌/旅程"],
  ["quorin:activation:read", "查看激活/回灌"],
  ["quorin:adapter:configure", "配置第三方适配器凭证"],
  ["quorin:agent:act", "运行 AI 运营助手指令"],
  ["quorin:agent:approve", "确认 AI 写操作(ADR-016)"],
  ["quorin:domain:manage", "管理白标域名(绑 enterprise)"],
  ["quorin:openplatform:manage", "管理开放平台 api key/webhook"],
  ["quorin:routing:create", "创建分流/决策规则集"],
  ["quorin:routing:manage", "发布/归档/管理规则集"],
  ["quorin:routing:configure", "配置规则(含 AI 写规则,ADR-016 人工确认)"],
  ["quorin:routing:read", "查看规则集/模拟预览"],
  ["quorin:accesscontrol:create", "创建准入门禁策略/黑名单"],
  ["quorin:accesscontrol:manage", "管理黑名单区间/发布门禁策略"],
  ["quorin:accesscontrol:configure", "配置门禁策略(模板/规则/挂码)"],
  ["quorin:accesscontrol:read", "查看门禁策略/黑名单/模拟"],
];

// --- shared namespaces ---------------------------------------------------------

const LAUNCHER = rows("launcher", "launcher-access", [
  ["quorin", "启衡赋码中台", "read=打开启衡赋码中台"],
  ["erp", "ERP", "read=打开企业资源计划"],
  ["wms", "仓储", "read=打开仓储管理"],
  ["oms", "订单", "read=打开订单中心"],
  ["crm", "客户", "read=打开客户关系管理"],
  ["finance", "财务", "read=打开财务云"],
  ["hrm", "人事", "read=打开人事管理"],
  ["pim", "商品", "read=打开商品信息中心"],
  ["bi", "分析", "read=打开数据分析"],
  ["card", "卡券", "read=打开卡券中心"],
  ["studio", "站点", "read=打开站点工作室"],
  ["openclaw", "AI 运营助手", "read=打开 AI 运营助手"],
  ["devportal", "开发者门户", "read=打开开发者门户"],
]);

const SHARED = [
  ...rows("shared", "shared-team", [
    ["team", "团队成员", "read=查看团队成员,create=邀请/创建新成员,manage=管理团队（角色/权限）"],
    ["department", "部门", "read,manage"],
    ["sub-admin", "子管理员", "read,manage"],
    ["role", "角色", "read,manage"],
  ]),
  ...rows("shared", "shared-security", [
    ["audit", "审计日志", "read=查看审计日志,export=导出审计日志"],
    ["sso", "单点登录", "read,manage"],
    ["session", "登录会话", "read,manage"],
    ["mfa", "多因素认证", "manage"],
    ["ip-allowlist", "IP 白名单", "read,manage"],
  ]),
  ...rows("shared", "shared-system", [
    ["settings", "企业设置", "read=查看企业设置,manage=管理企业设置"],
    ["notification", "通知偏好", "read,manage"],
    ["branding", "品牌外观", "read,manage"],
    ["locale", "语言与时区", "manage"],
  ]),
  ...rows("shared", "shared-cloud", [
    ["credential", "云账号凭据", "read=查看云账号凭据,manage=管理云账号凭据"],
    ["cloud-account", "云账号", "read=查看云账号,manage=管理云账号"],
    ["storage", "对象存储", "read,manage"],
    ["cdn", "CDN", "read,manage"],
  ]),
  ...rows("shared", "shared-integration", [
    ["integrations", "集成", "read=查看集成配置和绑定状态,manage=绑定/解绑 ISV、改集成配置"],
    ["install", "应用安装", "read=查看已安装应用,manage=安装/卸载应用"],
    ["extension", "扩展", "read=查看扩展,act=运行扩展"],
    ["skill", "AI 技能", "read=查看 AI 技能,act=运行 AI 技能"],
    ["im", "IM 集成", "read,manage"],
    ["webhook", "企业 Webhook", "read,manage"],
    ["api-key", "企业 API 密钥", "read,manage"],
  ]),
  ...rows("shared", "shared-data", [
    ["file", "文件", "read,create,delete"],
    ["export", "导出任务", "read,create"],
    ["import", "导入任务", "create"],
    ["dataset", "共享数据集", "read,manage"],
  ]),
  ...rows("shared", "shared-approval", [
    ["approval", "审批单", "read,create,approve,manage"],
    ["workflow", "审批流", "read,manage,configure"],
  ]),
  ...rows("shared", "shared-billing", [
    ["billing", "订阅", "read,manage"],
    ["invoice", "账单", "read,export"],
    ["quota", "用量配额", "read,manage"],
  ]),
];

const SHOP = [
  ...rows("shop", "shop-account", [
    ["account", "卖家账号", "read,create,manage=管理卖家账号与店铺授权,delete,assign"],
    ["group", "店铺群", "read,manage"],
  ]),
  ...rows("shop", "shop-goods", [
    ["listing", "在售商品", "read,create,update,delete"],
    ["price", "店铺价格", "read,update"],
    ["inventory", "店铺库存", "read,update"],
  ]),
  ...rows("shop", "shop-order", [
    ["order", "店铺订单", "read,export,manage"],
    ["aftersale", "售后单", "read,approve"],
  ]),
  ...rows("shop", "shop-ops", [["promotion", "店铺促销", "read"]]),
];

const PLATFORM = [
  ...rows("platform", "platform-openclaw", [
    ["openclaw", "AI 运行时", "read=查看 AI 运行时,manage=管理 AI 运行时,admin=AI 运行时超级管理"],
  ]),
  ...rows("platform", "platform-tenant", [
    ["tenant", "租户", "read,create,manage,delete"],
    ["enterprise", "入驻企业", "read,manage"],
    ["user", "平台账号", "read,manage,delete"],
    ["product", "产品授权", "read,manage,assign"],
  ]),
  ...rows("platform", "platform-ops", [
    ["release", "发布列车", "read,manage,approve"],
    ["audit", "平台审计", "read,export"],
    ["flag", "功能开关", "read,configure"],
    ["queue", "任务队列", "read,manage"],
    ["health", "健康状态", "read"],
  ]),
  ...rows("platform", "platform-billing", [
    ["billing", "平台计费", "read,manage,export"],
    ["plan", "套餐", "read,manage"],
  ]),
  ...rows("platform", "platform-integration", [
    ["integrations", "平台集成", "read=查看平台集成密钥与回调,manage,approve"],
    ["market", "应用市场", "read,manage"],
  ]),
];

// --- the other applications served by the same platform (opaque data) -------------

const OTHER_APPS = [
  ...rows("erp", "erp-master", [
    ["material", "物料", "read,create,update,delete,export"],
    ["supplier", "供应商", "read,create,update,delete,export"],
    ["customer", "客户档案", "read,create,update,delete,export"],
    ["bom", "物料清单", "read,create,update,approve"],
  ]),
  ...rows("erp", "erp-purchase", [
    ["requisition", "请购单", "read,create,update,approve,delete"],
    ["purchase-order", "采购订单", "read,create,update,approve,export,delete"],
    ["contract", "采购合同", "read,create,approve"],
  ]),
  ...rows("erp", "erp-production", [
    ["work-order", "生产工单", "read,create,update,approve,act"],
    ["routing", "工艺路线", "read,manage"],
    ["quality", "质检单", "read,create,approve"],
  ]),
  ...rows("erp", "erp-sales", [
    ["quotation", "报价单", "read,create,update,approve"],
    ["sales-order", "销售订单", "read,create,update,approve,export"],
    ["delivery", "发货单", "read,create,act"],
  ]),
  ...rows("erp", "erp-config", [
    ["period", "会计期间", "read,manage"],
    ["numbering", "单据编号规则", "configure"],
    ["workflow", "业务流程", "configure,read"],
  ]),

  ...rows("wms", "wms-inbound", [
    ["asn", "到货通知", "read,create,update,approve,delete"],
    ["receipt", "收货单", "read,create,act"],
    ["putaway", "上架任务", "read,act"],
  ]),
  ...rows("wms", "wms-outbound", [
    ["wave", "波次", "read,create,act"],
    ["pick", "拣货任务", "read,act,assign"],
    ["pack", "打包任务", "read,act"],
    ["shipment", "出库单", "read,create,act,export"],
  ]),
  ...rows("wms", "wms-stock", [
    ["inventory", "库存", "read,update,export"],
    ["count", "盘点单", "read,create,approve,act"],
    ["transfer", "移库单", "read,create,approve"],
    ["lot", "批次", "read,manage"],
  ]),
  ...rows("wms", "wms-site", [
    ["warehouse", "仓库", "read,create,update,delete"],
    ["location", "库位", "read,create,update,delete"],
    ["device", "仓储设备", "read,manage"],
  ]),
  ...rows("wms", "wms-report", [
    ["report", "仓储报表", "read,export"],
    ["kpi", "仓储指标", "read"],
    ["billing", "仓储计费", "read,export,configure"],
    ["labor", "作业人员", "read,assign"],
  ]),

  ...rows("oms", "oms-order", [
    ["order", "订单", "read,create,update,delete,export,approve"],
    ["split", "拆单", "act"],
    ["merge", "合单", "act"],
    ["hold", "订单挂起", "act"],
    ["note", "订单备注", "read,create"],
  ]),
  ...rows("oms", "oms-fulfil", [
    ["allocation", "寻源分配", "read,act,configure"],
    ["routing-rule", "分仓规则", "read,create,update,delete"],
    ["shipment", "发运", "read,act,export"],
  ]),
  ...rows("oms", "oms-aftersale", [
    ["return", "退货单", "read,create,approve,act"],
    ["refund", "退款单", "read,approve,act,export"],
    ["exchange", "换货单", "read,create,approve"],
    ["dispute", "纠纷", "read,act"],
  ]),
  ...rows("oms", "oms-channel", [
    ["channel", "销售渠道", "read,create,update,delete,configure"],
    ["sync", "渠道同步", "act,read"],
    ["mapping", "渠道映射", "read,manage"],
  ]),
  ...rows("oms", "oms-pricing", [
    ["price-list", "价目表", "read,create,update,approve"],
    ["discount", "折扣", "read,create,approve"],
    ["tax", "税率", "read,configure"],
    ["invoice", "订单发票", "read,create,export"],
  ]),

  ...rows("crm", "crm-customer", [
    ["account", "客户", "read,create,update,delete,export,assign"],
    ["contact", "联系人", "read,create,update,delete,export"],
    ["tag", "客户标签", "read,manage"],
  ]),
  ...rows("crm", "crm-sales", [
    ["lead", "线索", "read,create,update,assign,export"],
    ["opportunity", "商机", "read,create,update,approve"],
    ["quote", "报价", "read,create,approve"],
  ]),
  ...rows("crm", "crm-service", [
    ["ticket", "工单", "read,create,update,assign,act"],
    ["sla", "服务等级", "read,configure"],
    ["kb", "知识库", "read,create,update"],
  ]),
  ...rows("crm", "crm-marketing", [
    ["campaign", "客户营销", "read,create,approve"],
    ["journey", "客户旅程", "read,create,act"],
    ["audience", "人群", "read,manage,export"],
  ]),
  ...rows("crm", "crm-config", [
    ["field", "自定义字段", "read,configure"],
    ["pipeline", "销售阶段", "read,configure"],
    ["score", "客户评分", "configure,read"],
  ]),

  ...rows("finance", "finance-ar", [
    ["receivable", "应收单", "read,create,update,approve,export"],
    ["collection", "收款", "read,act,export"],
    ["credit", "信用额度", "read,approve"],
  ]),
  ...rows("finance", "finance-ap", [
    ["payable", "应付单", "read,create,update,approve,export"],
    ["payment", "付款单", "read,create,approve,act,export"],
    ["supplier-statement", "供应商对账单", "read,export"],
  ]),
  ...rows("finance", "finance-gl", [
    ["voucher", "凭证", "read,create,update,approve,delete,export"],
    ["account", "会计科目", "read,manage"],
    ["period", "财务期间", "read,manage,act"],
  ]),
  ...rows("finance", "finance-expense", [
    ["expense", "费用单", "read,create,approve,act,export"],
    ["budget", "预算", "read,create,approve,manage"],
    ["reimbursement", "报销", "read,approve"],
  ]),
  ...rows("finance", "finance-tax", [
    ["invoice", "发票", "read,create,approve,export,delete"],
    ["tax-return", "纳税申报", "read,create,approve"],
  ]),
  ...rows("finance", "finance-report", [
    ["statement", "财务报表", "read,export"],
    ["analysis", "经营分析", "read"],
    ["audit-trail", "财务留痕", "read,export"],
    ["close", "月结", "act"],
  ]),

  ...rows("hrm", "hrm-staff", [
    ["employee", "员工档案", "read,create,update,delete,export"],
    ["contract", "劳动合同", "read,create,approve"],
    ["org", "组织岗位", "read,manage"],
  ]),
  ...rows("hrm", "hrm-time", [
    ["attendance", "考勤记录", "read,update,export"],
    ["leave", "请假单", "read,create,approve"],
    ["shift", "排班", "read,manage,assign"],
  ]),
  ...rows("hrm", "hrm-pay", [
    ["payroll", "工资单", "read,create,approve,export"],
    ["salary", "薪资档案", "read,update"],
    ["bonus", "奖金", "read,approve"],
  ]),
  ...rows("hrm", "hrm-talent", [
    ["job", "招聘职位", "read,create,update"],
    ["candidate", "候选人", "read,update,export"],
    ["interview", "面试", "read,create,act"],
    ["training", "培训", "read,manage"],
  ]),
  ...rows("hrm", "hrm-perf", [
    ["review", "绩效考核", "read,create,approve,act"],
    ["goal", "目标", "read,manage,assign"],
  ]),

  ...rows("pim", "pim-item", [
    ["item", "商品", "read,create,update,delete,export,approve"],
    ["variant", "规格", "read,create,update,delete"],
    ["bundle", "组合商品", "read,manage"],
  ]),
  ...rows("pim", "pim-content", [
    ["asset", "商品素材", "read,create,update,delete"],
    ["copy", "商品文案", "read,update,approve"],
    ["translation", "多语言内容", "read,update"],
  ]),
  ...rows("pim", "pim-taxonomy", [
    ["category", "类目", "read,create,update,delete"],
    ["attribute", "属性", "read,create,update,delete"],
    ["brand", "品牌", "read,manage"],
  ]),
  ...rows("pim", "pim-publish", [
    ["channel-listing", "渠道刊登", "read,act,export"],
    ["feed", "商品订阅源", "read,configure,act"],
    ["quality", "内容质量规则", "read,configure"],
    ["import", "商品导入", "create,read"],
    ["compliance", "合规检查", "read"],
  ]),

  ...rows("bi", "bi-dashboard", [
    ["dashboard", "看板", "read,create,update,delete,export"],
    ["widget", "看板组件", "read,create,update"],
    ["share", "看板分享", "manage"],
  ]),
  ...rows("bi", "bi-data", [
    ["dataset", "数据集", "read,create,update,delete"],
    ["source", "数据源", "read,configure,manage"],
    ["sql", "自助查询", "act,read"],
  ]),
  ...rows("bi", "bi-report", [
    ["report", "分析报表", "read,create,update,export,delete"],
    ["subscription", "报表订阅", "read,manage"],
    ["schedule", "报表调度", "configure,read"],
  ]),
  ...rows("bi", "bi-model", [
    ["metric", "指标", "read,create,update,approve"],
    ["dimension", "维度", "read,manage"],
    ["forecast", "预测", "read,act"],
    ["alert", "指标告警", "read,configure,manage"],
  ]),

  ...rows("card", "card-issue", [
    ["template", "卡券模板", "read,create,update,approve,delete"],
    ["batch", "制卡批次", "read,create,approve,export"],
    ["secret", "卡密", "read=查看卡号与卡密明文"],
    ["stock", "卡券库存", "read,update"],
  ]),
  ...rows("card", "card-redeem", [
    ["redemption", "核销记录", "read,act,export"],
    ["reversal", "撤销核销", "act,approve"],
    ["merchant", "核销门店", "read,create,update,delete"],
  ]),
  ...rows("card", "card-account", [
    ["balance", "卡余额", "read,update,export"],
    ["holder", "持卡人", "read,update,export"],
    ["freeze", "冻结", "act,approve"],
  ]),
  ...rows("card", "card-settle", [
    ["settlement", "结算单", "read,create,approve,export"],
    ["fee", "手续费", "read,configure"],
    ["reconciliation", "对账", "read,act,export"],
    ["report", "卡券报表", "read,export"],
  ]),

  // The tenth application: no label of its own, and its one category has none either.
  ...rows("studio", "studio", [
    ["page", "站点页面", "read,create,update,delete,act"],
    ["template", "页面模板", "read,create,update,delete"],
    ["component", "页面组件", "read,create,update,delete"],
    ["theme", "站点主题", "read,manage"],
    ["asset", "站点素材", "read,create,delete"],
    ["form", "表单", "read,create,update,delete,export"],
    ["submission", "表单提交", "read,export,delete"],
    ["publish", "站点发布", "act,approve"],
    ["domain", "站点域名", "read,manage"],
    ["seo", "SEO 设置", "read,configure"],
    ["ab-test", "A/B 实验", "read,create,act,manage"],
    ["analytics", "站点分析", "read,export"],
    ["comment", "评论", "read,manage"],
    ["version", "页面版本", "read,act"],
    ["collaborator", "协作者", "read,assign,manage"],
  ]),
];

/** The catalogue in its own order: the product's namespace first, the platform's last. */
export const SCOPES: readonly ScopeRecord[] = [
  ...QUORIN.map(([name, description]) => ({ name, description, category: "quorin" })),
  ...LAUNCHER,
  ...SHARED,
  ...SHOP,
  ...OTHER_APPS,
  ...PLATFORM,
];

/** The other applications in the order the platform lists them (the tenth is not listed). */
export const OTHER_APP_ORDER = ["erp", "wms", "oms", "crm", "finance", "hrm", "pim", "bi", "card"] as const;

export const APP_NAMESPACE_LABELS_ZH: Readonly<Record<string, string>> = {
  launcher: "应用访问授权",
  shared: "共享设施",
  shop: "店铺",
  platform: "平台",
  erp: "企业资源",
  wms: "仓储",
  oms: "订单",
  crm: "客户关系",
  finance: "财务",
  hrm: "人事",
  pim: "商品信息",
  bi: "数据分析",
  card: "卡券",
};

export const CATEGORY_LABELS_ZH: Readonly<Record<string, string>> = {
  "launcher-access": "应用 · 访问授权",
  "shared-team": "共享 · 团队管理",
  "shared-security": "共享 · 安全与审计",
  "shared-system": "共享 · 系统设置",
  "shared-cloud": "共享 · 云资源",
  "shared-integration": "共享 · 集成与扩展",
  "shared-data": "共享 · 数据与文件",
  "shared-approval": "共享 · 审批流",
  "shared-billing": "共享 · 订阅与账单",
  "shop-account": "店铺 · 账号",
  "shop-goods": "店铺 · 商品",
  "shop-order": "店铺 · 订单与售后",
  "shop-ops": "店铺 · 运营",
  "platform-openclaw": "平台 · AI 运行时",
  "platform-tenant": "平台 · 租户",
  "platform-ops": "平台 · 运维",
  "platform-billing": "平台 · 计费",
  "platform-integration": "平台 · 集成市场",
  "erp-master": "企业资源 · 主数据",
  "erp-purchase": "企业资源 · 采购",
  "erp-production": "企业资源 · 生产",
  "erp-sales": "企业资源 · 销售",
  "erp-config": "企业资源 · 配置",
  "wms-inbound": "仓储 · 入库",
  "wms-outbound": "仓储 · 出库",
  "wms-stock": "仓储 · 库存",
  "wms-site": "仓储 · 库区",
  "wms-report": "仓储 · 报表",
  "oms-order": "订单 · 订单",
  "oms-fulfil": "订单 · 履约",
  "oms-aftersale": "订单 · 售后",
  "oms-channel": "订单 · 渠道",
  "oms-pricing": "订单 · 价格",
  "crm-customer": "客户 · 客户",
  "crm-sales": "客户 · 销售",
  "crm-service": "客户 · 服务",
  "crm-marketing": "客户 · 营销",
  "crm-config": "客户 · 配置",
  "finance-ar": "财务 · 应收",
  "finance-ap": "财务 · 应付",
  "finance-gl": "财务 · 总账",
  "finance-expense": "财务 · 费用",
  "finance-tax": "财务 · 税务",
  "finance-report": "财务 · 报表",
  "hrm-staff": "人事 · 员工",
  "hrm-time": "人事 · 考勤",
  "hrm-pay": "人事 · 薪酬",
  "hrm-talent": "人事 · 招聘与发展",
  "hrm-perf": "人事 · 绩效",
  "pim-item": "商品 · 商品库",
  "pim-content": "商品 · 内容",
  "pim-taxonomy": "商品 · 类目属性",
  "pim-publish": "商品 · 发布",
  "bi-dashboard": "分析 · 看板",
  "bi-data": "分析 · 数据集",
  "bi-report": "分析 · 报表",
  "bi-model": "分析 · 模型",
  "card-issue": "卡券 · 发行",
  "card-redeem": "卡券 · 核销",
  "card-account": "卡券 · 账户",
  "card-settle": "卡券 · 结算",
};

/** A read scope that shows card secrets: never part of the read-only set. */
export const SECRET_READ_SCOPES = ["platform:integrations:read", "card:secret:read"] as const;
