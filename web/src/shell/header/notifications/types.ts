import type { NotificationPage, PlatformNotification } from "@contract/notifications.ts";

export type { NotificationPage, PlatformNotification };

export interface StreamHandlers {
  onNotification?(n: PlatformNotification): void;
  onUnread?(count: number): void;
}

export interface NotificationAdapter {
  list(opts?: { category?: string; unread?: boolean; limit?: number }): Promise<NotificationPage>;
  unreadCount(): Promise<number>;
  markRead(id: string): Promise<void>;
  markAllRead(): Promise<void>;
  remove(id: string): Promise<void>;
  clear(onlyRead?: boolean): Promise<void>;
  /** Opens the live stream; the returned function closes it. */
  subscribe(handlers: StreamHandlers): () => void;
}

export function isAlert(n: Pick<PlatformNotification, "severity">): boolean {
  return n.severity === "warning" || n.severity === "critical";
}

/** `data.link`, else `data.url`, when it is text. */
export function targetLink(n: PlatformNotification): string | undefined {
  const v = n.data?.link ?? n.data?.url;
  return typeof v === "string" && v !== "" ? v : undefined;
}
