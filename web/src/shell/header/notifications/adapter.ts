import { platformNotification } from "@contract/notifications.ts";
import { fits } from "@contract/shape.ts";
import type { KitCall } from "../../../api";
import type { NotificationAdapter, NotificationPage, PlatformNotification, StreamHandlers } from "./types";

function asPage(value: unknown): NotificationPage {
  const v = (value ?? {}) as Partial<NotificationPage>;
  return {
    // A malformed entry is dropped, never rendered.
    data: Array.isArray(v.data) ? v.data.filter((n): n is PlatformNotification => fits(platformNotification, n)) : [],
    total: typeof v.total === "number" ? v.total : 0,
    unread: typeof v.unread === "number" ? v.unread : 0,
  };
}

function asCount(value: unknown): number {
  if (typeof value === "number") return value;
  const c = (value as { count?: unknown } | null)?.count;
  return typeof c === "number" ? c : 0;
}

export interface NotificationAdapterOptions {
  call: KitCall;
  /** Platform root (without /api/v1), for the event stream. */
  root: string;
  tokenProvider(): string | null | undefined;
  /** Injected in tests; the browser's EventSource otherwise. */
  eventSource?: typeof EventSource;
  /**
   * Tells the stream when the session's tokens changed; the stream is then
   * reopened with the current token (one opened with an expired token only
   * ever reconnects into 401).
   */
  onTokenChange?(listener: () => void): () => void;
}

export function createNotificationAdapter({
  call,
  root,
  tokenProvider,
  eventSource,
  onTokenChange,
}: NotificationAdapterOptions): NotificationAdapter {
  return {
    async list({ category, unread, limit = 20 } = {}) {
      const q = new URLSearchParams();
      if (category) q.set("category", category);
      if (unread) q.set("unread", "true");
      q.set("limit", String(limit));
      return asPage(await call(`/notifications?${q.toString()}`));
    },
    async unreadCount() {
      return asCount(await call("/notifications/unread-count"));
    },
    async markRead(id) {
      await call(`/notifications/${encodeURIComponent(id)}/read`, { method: "PATCH" });
    },
    async markAllRead() {
      await call("/notifications/read-all", { method: "POST" });
    },
    async remove(id) {
      await call(`/notifications/${encodeURIComponent(id)}`, { method: "DELETE" });
    },
    async clear(onlyRead) {
      await call(`/notifications/clear${onlyRead ? "?onlyRead=true" : ""}`, { method: "DELETE" });
    },
    subscribe(handlers: StreamHandlers) {
      const ES = eventSource ?? (typeof EventSource !== "undefined" ? EventSource : undefined);
      if (!ES) return () => {};
      const onmessage = (ev: MessageEvent) => {
        let msg: { kind?: unknown; payload?: unknown };
        try {
          msg = JSON.parse(String(ev.data));
        } catch {
          return;
        }
        if (!msg || typeof msg !== "object") return;
        if (msg.kind === "notification") {
          const n = msg.payload;
          if (fits(platformNotification, n)) handlers.onNotification?.(n);
        } else if (msg.kind === "unread") {
          const count = (msg.payload as { count?: unknown } | undefined)?.count;
          if (typeof count === "number") handlers.onUnread?.(count);
        }
      };
      let source: EventSource | null = null;
      let openedWith: string | null | undefined;
      const open = () => {
        // EventSource cannot send headers, so the token travels in the query.
        const token = tokenProvider();
        openedWith = token;
        const url = `${root.replace(/\/$/, "")}/api/v1/notifications/stream${token ? `?access_token=${encodeURIComponent(token)}` : ""}`;
        try {
          source = new ES(url, { withCredentials: true });
          source.onmessage = onmessage;
        } catch {
          source = null;
        }
      };
      open();
      const stopWatching = onTokenChange?.(() => {
        if (tokenProvider() === openedWith) return;
        source?.close();
        open();
      });
      return () => {
        stopWatching?.();
        source?.close();
      };
    },
  };
}
