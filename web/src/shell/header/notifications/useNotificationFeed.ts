import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { SeenIds, afterRead, mergeLoaded, pushFront } from "./feed";
import type { NotificationAdapter, PlatformNotification } from "./types";

export const POLL_MS = 30_000;
export const TOAST_MS = 4_500;
/** Toast cards on screen at once; newer arrivals push the oldest out and are counted. */
export const MAX_TOASTS = 5;

/** Runs `flush` once in the next animation frame (a timer where there are no frames). */
function nextFrame(flush: () => void): () => void {
  if (typeof requestAnimationFrame === "function") {
    const id = requestAnimationFrame(flush);
    return () => cancelAnimationFrame(id);
  }
  const id = setTimeout(flush, 16);
  return () => clearTimeout(id);
}

export interface NotificationFeed {
  items: PlatformNotification[];
  unread: number;
  toasts: PlatformNotification[];
  /** Toasts that arrived but were pushed out by newer ones (shown as a count). */
  moreToasts: number;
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
 * cards (at most MAX_TOASTS, the rest counted). Stream arrivals are applied
 * once per animation frame, so a burst costs one render per frame rather than
 * one per notification. Every failed call leaves the state as it was.
 */
export function useNotificationFeed(adapter: NotificationAdapter): NotificationFeed {
  const [items, setItems] = useState<PlatformNotification[]>([]);
  const [unread, setUnread] = useState(0);
  const [toasts, setToasts] = useState<PlatformNotification[]>([]);
  const [moreToasts, setMoreToasts] = useState(0);
  // The cards on screen; the state above is a copy of it.
  const shown = useRef<PlatformNotification[]>([]);
  const hidden = useRef(0);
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

  const publishToasts = useCallback(() => {
    if (shown.current.length === 0) hidden.current = 0;
    setToasts(shown.current);
    setMoreToasts(hidden.current);
  }, []);

  const dismissToast = useCallback(
    (id: string) => {
      shown.current = shown.current.filter((t) => t.id !== id);
      const t = timers.current.get(id);
      if (t) clearTimeout(t);
      timers.current.delete(id);
      publishToasts();
    },
    [publishToasts],
  );

  useEffect(() => {
    let live = true;
    const poll = () =>
      adapter
        .unreadCount()
        .then((c) => live && setCount(c))
        .catch(() => {});
    void poll();
    const timer = setInterval(poll, POLL_MS);
    let queue: PlatformNotification[] = [];
    let cancelFlush: (() => void) | null = null;
    const flush = () => {
      cancelFlush = null;
      const batch = queue;
      queue = [];
      if (!live || batch.length === 0) return;
      setItems((list) => batch.reduce((l, n) => pushFront(l, n), list));
      for (const n of batch) for (const l of arrivals.current) l(n);
      const fresh = batch.filter((n) => seen.current.add(n.id)).reverse();
      if (fresh.length === 0) return;
      const ids = new Set(fresh.map((n) => n.id));
      const next = [...fresh, ...shown.current.filter((t) => !ids.has(t.id))];
      for (const dropped of next.slice(MAX_TOASTS)) {
        const t = timers.current.get(dropped.id);
        if (t) clearTimeout(t);
        timers.current.delete(dropped.id);
        hidden.current += 1;
      }
      shown.current = next.slice(0, MAX_TOASTS);
      for (const n of shown.current) {
        if (timers.current.has(n.id)) continue;
        timers.current.set(
          n.id,
          setTimeout(() => {
            timers.current.delete(n.id);
            shown.current = shown.current.filter((t) => t.id !== n.id);
            publishToasts();
          }, TOAST_MS),
        );
      }
      publishToasts();
    };
    const close = adapter.subscribe({
      onUnread: (c) => live && setCount(c),
      onNotification: (n) => {
        if (!live) return;
        queue.push(n);
        cancelFlush ??= nextFrame(flush);
      },
    });
    const pending = timers.current;
    return () => {
      live = false;
      clearInterval(timer);
      close();
      cancelFlush?.();
      for (const t of pending.values()) clearTimeout(t);
      pending.clear();
    };
  }, [adapter, setCount, publishToasts]);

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
    () => ({
      items,
      unread,
      toasts,
      moreToasts,
      refresh,
      markRead,
      markAllRead,
      dismissToast,
      setUnread: setCount,
      onArrival,
    }),
    [items, unread, toasts, moreToasts, refresh, markRead, markAllRead, dismissToast, setCount, onArrival],
  );
}
