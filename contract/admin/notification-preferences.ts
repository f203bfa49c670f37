// The signed-in member's notification choices: the event catalogue, their
// per-channel switches (user level over enterprise level) and quiet hours.
import { bool, list, num, optional, record, str, type Shape } from "../shape.ts";

export type NotificationChannel = "inapp" | "im";

/** GET /notifications/catalog */
export interface NotificationCatalogEntry {
  eventType: string;
  title: string;
  domain: string;
  defaultChannels: NotificationChannel[];
}

/** GET /notifications/preferences */
export interface NotificationPreference {
  eventType: string;
  channel: NotificationChannel;
  isEnabled: boolean;
  scopeLevel: string;
}

/** PUT /notifications/preferences */
export interface SavePreferencesRequest {
  preferences: Array<{ eventType: string; channel: NotificationChannel; isEnabled: boolean }>;
}

/** GET /notifications/quiet-hours (null when none is set) */
export interface QuietHours {
  startMinute: number;
  endMinute: number;
  digestEnabled: boolean;
}

/** PUT /notifications/quiet-hours; null minutes clear the range. */
export interface SaveQuietHoursRequest {
  scope: "user";
  startMinute: number | null;
  endMinute: number | null;
  digestEnabled: boolean;
}

/** Domain labels of the catalogue, including the other applications' domains. */
export const NOTIFICATION_DOMAIN_LABELS: Record<string, string> = {
  health: "账号健康",
  cloud: "云主机",
  integrations: "集成",
  openclaw: "AI",
  sharing: "账号共享",
  hris: "组织",
  shield: "安全",
  platform: "平台",
  products: "商品",
  system: "系统",
  erp: "进销存",
  wms: "仓储",
  oms: "订单",
  crm: "客户",
  finance: "财务",
  bi: "经营分析",
  card: "卡券",
};

const channel: Shape<NotificationChannel> = {
  check: (v, at) => (v === "inapp" || v === "im" ? null : `${at ? `${at}: ` : ""}应为 inapp 或 im`),
};

export const notificationCatalog: Shape<NotificationCatalogEntry[]> = list(
  record<NotificationCatalogEntry>({ eventType: str, title: str, domain: str, defaultChannels: list(channel) }),
);
export const notificationPreferences: Shape<NotificationPreference[]> = list(
  record<NotificationPreference>({ eventType: str, channel, isEnabled: bool, scopeLevel: str }),
);
export const quietHoursReply: Shape<QuietHours | undefined> = optional(
  record<QuietHours>({ startMinute: num, endMinute: num, digestEnabled: bool }),
);
