// Notification choices of each member: switches per event and channel at
// user level, the enterprise's defaults at enterprise level, quiet hours.
import type {
  NotificationCatalogEntry,
  NotificationChannel,
  QuietHours,
} from "../../../../contract/admin/notification-preferences.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";

export const NOTIFICATION_CATALOG: readonly NotificationCatalogEntry[] = [
  { eventType: "health.token_expiring", title: "账号授权即将过期", domain: "health", defaultChannels: ["inapp", "im"] },
  { eventType: "health.shop_unbound", title: "店铺授权失效", domain: "health", defaultChannels: ["inapp"] },
  { eventType: "cloud.balance_low", title: "云账户余额不足", domain: "cloud", defaultChannels: ["inapp", "im"] },
  { eventType: "cloud.budget_exceeded", title: "云账户超出预算", domain: "cloud", defaultChannels: ["inapp"] },
  {
    eventType: "integrations.callback_failed",
    title: "集成回调失败",
    domain: "integrations",
    defaultChannels: ["inapp"],
  },
  {
    eventType: "openclaw.approval_pending",
    title: "AI 写操作待确认",
    domain: "openclaw",
    defaultChannels: ["inapp", "im"],
  },
  { eventType: "sharing.request", title: "账号共享申请", domain: "sharing", defaultChannels: ["inapp"] },
  { eventType: "hris.member_joined", title: "新成员加入", domain: "hris", defaultChannels: ["inapp"] },
  { eventType: "shield.login_anomaly", title: "异常登录", domain: "shield", defaultChannels: ["inapp", "im"] },
  { eventType: "platform.release", title: "平台版本更新", domain: "platform", defaultChannels: ["inapp"] },
  { eventType: "products.sync_failed", title: "商品同步失败", domain: "products", defaultChannels: [] },
  { eventType: "system.maintenance", title: "系统维护通知", domain: "system", defaultChannels: ["inapp"] },
  { eventType: "erp.stock_low", title: "库存低于安全线", domain: "erp", defaultChannels: ["inapp"] },
  { eventType: "wms.inbound_done", title: "入库完成", domain: "wms", defaultChannels: [] },
  { eventType: "oms.order_exception", title: "订单异常", domain: "oms", defaultChannels: ["inapp", "im"] },
  { eventType: "crm.ticket_assigned", title: "客户工单指派", domain: "crm", defaultChannels: ["inapp"] },
  { eventType: "finance.invoice_due", title: "发票到期", domain: "finance", defaultChannels: ["inapp"] },
  { eventType: "bi.report_ready", title: "经营报表已生成", domain: "bi", defaultChannels: [] },
  { eventType: "card.batch_issued", title: "卡券批次已发放", domain: "card", defaultChannels: ["inapp"] },
];

export interface StoredPreference {
  eventType: string;
  channel: NotificationChannel;
  isEnabled: boolean;
}

export interface NotificationSettings {
  /** The enterprise's defaults. */
  enterprise: StoredPreference[];
  /** userId → the member's own switches. */
  users: Map<string, StoredPreference[]>;
  quiet: Map<string, QuietHours>;
}

export const notificationSettings = enterpriseState<NotificationSettings>("notification-preferences", {
  empty: () => ({ enterprise: [], users: new Map(), quiet: new Map() }),
  seed: () => ({
    orgs: {
      [SEED_IDS.demoOrg]: {
        // The enterprise turned product sync failures on in-app, and IM off for releases.
        enterprise: [
          { eventType: "products.sync_failed", channel: "inapp", isEnabled: true },
          { eventType: "platform.release", channel: "im", isEnabled: false },
        ],
        users: new Map(),
        quiet: new Map(),
      },
    },
  }),
});
