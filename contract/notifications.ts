// Notifications of the header bell and centre: the list, the unread count and
// the event stream's payloads.
import { bool, optional, record, str, time, type Shape } from "./shape.ts";

export interface PlatformNotification {
  id: string;
  title: string;
  body: string;
  createdAt: string | number;
  isRead: boolean;
  /** "warning" and "critical" count as alerts. */
  severity?: string;
  type?: string;
  category?: string;
  data?: Record<string, unknown>;
}

export interface NotificationPage {
  data: PlatformNotification[];
  total: number;
  unread: number;
}

/** What the bell and centre render: texts as texts, so a stray object never reaches the page. */
export const platformNotification: Shape<PlatformNotification> = record<PlatformNotification>({
  id: str,
  title: str,
  body: optional(str) as Shape<string>,
  createdAt: time,
  isRead: optional(bool) as Shape<boolean>,
  severity: optional(str),
  type: optional(str),
  category: optional(str),
});
