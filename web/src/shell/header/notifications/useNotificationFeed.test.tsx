import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { NotificationAdapter, PlatformNotification, StreamHandlers } from "./types";
import { MAX_TOASTS, useNotificationFeed } from "./useNotificationFeed";

// The stream is the one part driven by hand here: a burst of 1,000 arrivals in
// one task is what the platform's stream can deliver, and the simulator's
// notify route cannot produce it within one task.
function streamAdapter() {
  let handlers: StreamHandlers = {};
  const adapter: NotificationAdapter = {
    list: () => Promise.resolve({ data: [], total: 0, unread: 0 }),
    unreadCount: () => Promise.resolve(0),
    markRead: () => Promise.resolve(),
    markAllRead: () => Promise.resolve(),
    remove: () => Promise.resolve(),
    clear: () => Promise.resolve(),
    subscribe: (h) => {
      handlers = h;
      return () => {
        handlers = {};
      };
    },
  };
  const push = (n: PlatformNotification) => handlers.onNotification?.(n);
  return { adapter, push };
}

const note = (i: number): PlatformNotification => ({
  id: `n${i}`,
  title: `t${i}`,
  body: "",
  createdAt: i,
  isRead: false,
});
const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));

describe("useNotificationFeed, stream bursts", () => {
  it("a burst of 1,000 renders once, keeps the newest cards and counts the rest", async () => {
    const { adapter, push } = streamAdapter();
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useNotificationFeed(adapter);
    });
    await act(async () => {
      await frame();
    });
    const before = renders;
    await act(async () => {
      for (let i = 0; i < 1000; i++) push(note(i));
      await frame();
    });
    expect(renders - before).toBeLessThanOrEqual(2);
    expect(result.current.toasts.map((t) => t.id)).toEqual(
      ["n999", "n998", "n997", "n996", "n995"].slice(0, MAX_TOASTS),
    );
    expect(result.current.moreToasts).toBe(1000 - MAX_TOASTS);
    expect(result.current.items).toHaveLength(50);
    expect(result.current.items[0]?.id).toBe("n999");
  });

  it("a notification delivered twice in one frame toasts once; dismissing every card clears the count", async () => {
    const { adapter, push } = streamAdapter();
    const { result } = renderHook(() => useNotificationFeed(adapter));
    await act(async () => {
      push(note(1));
      push(note(1));
      await frame();
    });
    expect(result.current.toasts.map((t) => t.id)).toEqual(["n1"]);
    expect(result.current.items.map((t) => t.id)).toEqual(["n1"]);
    await act(async () => {
      for (let i = 2; i < 2 + MAX_TOASTS; i++) push(note(i));
      await frame();
    });
    expect(result.current.moreToasts).toBe(1);
    act(() => {
      for (const t of result.current.toasts) result.current.dismissToast(t.id);
    });
    expect(result.current.toasts).toEqual([]);
    expect(result.current.moreToasts).toBe(0);
  });
});
