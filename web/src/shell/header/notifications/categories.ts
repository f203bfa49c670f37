import type { PlatformNotification } from "./types";

export interface NotificationCategory {
  key: string;
  label: string;
  color: string;
  background: string;
}

/** The platform's notification categories as the console shows them. */
export const NOTIFICATION_CATEGORIES: NotificationCategory[] = [
  { key: "system", label: "系统", color: "#475569", background: "#F1F5F9" },
  { key: "code", label: "赋码", color: "#85535B", background: "#F5EEF0" },
  { key: "risk", label: "风控", color: "#B42318", background: "#FEF3F2" },
  { key: "campaign", label: "营销", color: "#B54708", background: "#FFFAEB" },
  { key: "receipt", label: "小票", color: "#026AA2", background: "#F0F9FF" },
  { key: "integration", label: "集成", color: "#5925DC", background: "#F4F3FF" },
  { key: "team", label: "团队", color: "#027A48", background: "#ECFDF3" },
  { key: "security", label: "安全", color: "#C11574", background: "#FDF2FA" },
  { key: "approval", label: "审批", color: "#3538CD", background: "#EEF4FF" },
  { key: "billing", label: "账单", color: "#4E5BA6", background: "#F8F9FC" },
];

const BY_KEY = new Map(NOTIFICATION_CATEGORIES.map((c) => [c.key, c]));

/** Category by `category`, else `type`, else the part of `type` before the first dot. */
export function categoryOf(n: Pick<PlatformNotification, "category" | "type">): NotificationCategory | undefined {
  if (n.category && BY_KEY.has(n.category)) return BY_KEY.get(n.category);
  if (n.type && BY_KEY.has(n.type)) return BY_KEY.get(n.type);
  const head = n.type?.split(".")[0];
  return head ? BY_KEY.get(head) : undefined;
}
