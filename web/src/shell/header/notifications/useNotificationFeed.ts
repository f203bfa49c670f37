import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { SeenIds, afterRead, mergeLoaded, pushFront } from "./feed";
import type { NotificationAdapter, PlatformNotification } from "./types";

export const POLL_MS = 30_000;
export const TOAST_MS = 4_500;

export interface NotificationFeed {
  items: PlatformNotification[];
  unread: number;
  toasts: PlatformNotification[];
  /** Reloads the latest 20 and the count (when the bell opens). */
  refresh(): Promise<void>;
  markRead(n: PlatformNotification): Promise<boolean>;
  markAllRead(): Promise<boolean>;
  dismissToast(id: string): void;
  setUnread(count: number): void;
  /** Stream arrivals, for the centre to merge at its front. */
  onArrival(listener: (n: PlatformNotification) => void): () => void;
}

/**
 * The bell's state: unread count (polled and streamed), the latest
 * notifications (at most 50), the seen-id memory (at most 500) and the toast
 * cards. Every failed call leaves the state as it was.
 */
export function useNotificationFeed(adapter: NotificationAdapter): NotificationFeed {
  const [items, setItems] = useState<PlatformNotification[]>([]);
  const [unread, setUnread] = useState(0);
  const [toasts, setToasts] = useState<PlatformNotification[]>([]);
  const seen = useRef(new SeenIds());
  const arrivals = useRef(new Set<(n: PlatformNotification) => void>());
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  // Bumped by every absolute count (poll, stream, list); a read only lowers
  // the count itself when no absolute count arrived while it was in flight,
  // or the platform's own recount would be subtracted twice.
  const countVersion = useRef(0);
  const setCount = useCallback((c: number) => {
    countVersion.current += 1;
    setUnread(c);
  }, []);

  const dismissToast = useCallback((id: string) => {
    setToasts((ts) => ts.filter((t) => t.id !== id));
    const t = timers.current.get(id);
    if (t) clearTimeout(t);
    timers.current.delete(id);
  }, []);

  useEffect(() => {
    let live = true;
    const poll = () =>
      adapter
        .unreadCount()
        .then((c) => live && setCount(c))
        .catch(() => {});
    void poll();
    const timer = setInterval(poll, POLL_MS);
    const close = adapter.subscribe({
      onUnread: (c) => live && setCount(c),
      onNotification: (n) => {
        if (!live) return;
        setItems((list) => pushFront(list, n));
        for (const l of arrivals.current) l(n);
        if (seen.current.add(n.id)) {
          setToasts((ts) => [n, ...ts.filter((t) => t.id !== n.id)]);
          timers.current.set(
            n.id,
            setTimeout(() => {
              timers.current.delete(n.id);
              setToasts((ts) => ts.filter((t) => t.id !== n.id));
            }, TOAST_MS),
          );
        }
      },
    });
    const pending = timers.current;
    return () => {
      live = false;
      clearInterval(timer);
      close();
      for (const t of pending.values()) clearTimeout(t);
      pending.clear();
    };
  }, [adapter, setCount]);

  const refresh = useCallback(async () => {
    const arrived: PlatformNotification[] = [];
    const listener = (n: PlatformNotification) => void arrived.unshift(n);
    arrivals.current.add(listener);
    const [page, count] = await Promise.allSettled([adapter.list({ limit: 20 }), adapter.unreadCount()]).finally(() =>
      arrivals.current.delete(listener),
    );
    if (page.status === "fulfilled") {
      setItems(mergeLoaded(page.value.data, arrived));
      for (const n of page.value.data) seen.current.add(n.id);
    }
    if (count.status === "fulfilled") setCount(count.value);
  }, [adapter, setCount]);

  const markRead = useCallback(
    async (n: PlatformNotification) => {
      if (n.isRead) return true;
      const version = countVersion.current;
      try {
        await adapter.markRead(n.id);
      } catch {
        return false;
      }
      setItems((list) => list.map((x) => (x.id === n.id ? { ...x, isRead: true } : x)));
      if (countVersion.current === version) setUnread((c) => afterRead(c, true));
      return true;
    },
    [adapter],
  );

  const markAllRead = useCallback(async () => {
    try {
      await adapter.markAllRead();
    } catch {
      return false;
    }
    setItems((list) => list.map((x) => ({ ...x, isRead: true })));
    setCount(0);
    return true;
  }, [adapter, setCount]);

  const onArrival = useCallback((listener: (n: PlatformNotification) => void) => {
    arrivals.current.add(listener);
    return () => {
      arrivals.current.delete(listener);
    };
  }, []);

  return useMemo(
    () => ({ items, unread, toasts, refresh, markRead, markAllRead, dismissToast, setUnread: setCount, onArrival }),
    [items, unread, toasts, refresh, markRead, markAllRead, dismissToast, setCount, onArrival],
  );
}
