import { describe, expect, it } from "vitest";
import { createNotificationAdapter } from "./adapter";
import { categoryOf } from "./categories";
import { SeenIds, afterRead, badgeText, mergeLoaded, pushFront } from "./feed";
import type { PlatformNotification } from "./types";

const n = (id: string, title = id): PlatformNotification => ({ id, title, body: "", createdAt: 0, isRead: false });

describe("bell feed rules", () => {
  it.each([
    [0, "0"],
    [99, "99"],
    [100, "99+"],
    [150, "99+"],
  ])("count %d shows %s", (c, text) => {
    expect(badgeText(c)).toBe(text);
  });

  it("a repeated arrival replaces its entry at the front; the list keeps 50", () => {
    let list: PlatformNotification[] = [];
    for (let i = 0; i < 60; i++) list = pushFront(list, n(`n${i}`));
    expect(list).toHaveLength(50);
    expect(list[0]?.id).toBe("n59");
    list = pushFront(list, n("n30", "again"));
    expect(list.filter((x) => x.id === "n30")).toEqual([n("n30", "again")]);
    expect(list[0]?.id).toBe("n30");
  });

  it("seen ids toast once and forget the oldest past 500", () => {
    const seen = new SeenIds();
    expect(seen.add("a")).toBe(true);
    expect(seen.add("a")).toBe(false);
    for (let i = 0; i < 500; i++) seen.add(`x${i}`);
    expect(seen.size).toBe(500);
    expect(seen.has("a")).toBe(false);
    expect(seen.has("x0")).toBe(true);
  });

  it("a read lowers the count by one, never below 0", () => {
    expect([afterRead(3, true), afterRead(0, true), afterRead(3, false)]).toEqual([2, 0, 3]);
  });

  it("categories by category, then type, then the type's first part", () => {
    expect(categoryOf({ category: "risk" })?.label).toBe("风控");
    expect(categoryOf({ category: "nope", type: "team" })?.label).toBe("团队");
    expect(categoryOf({ type: "code.batch.completed" })?.label).toBe("赋码");
    expect(categoryOf({ type: "unknown.kind" })).toBeUndefined();
  });
});

describe("a list load and the stream", () => {
  it.each<[string, string[], string[], string[]]>([
    ["nothing arrived", ["b", "a"], [], ["b", "a"]],
    ["arrivals stay at the front, newest first", ["b", "a"], ["d", "c"], ["d", "c", "b", "a"]],
    ["an arrival the list also holds appears once", ["c", "b", "a"], ["c"], ["c", "b", "a"]],
  ])("%s", (_name, loaded, arrived, shown) => {
    expect(
      mergeLoaded(
        loaded.map((id) => n(id)),
        arrived.map((id) => n(id)),
        5,
      ).map((x) => x.id),
    ).toEqual(shown);
  });

  it("keeps at most the limit", () => {
    expect(mergeLoaded([n("b"), n("a")], [n("c")], 2).map((x) => x.id)).toEqual(["c", "b"]);
  });
});

describe("notification stream messages", () => {
  class FakeSource {
    static last: FakeSource;
    onmessage: ((e: MessageEvent) => void) | null = null;
    closed = false;
    constructor(
      public url: string,
      public init?: EventSourceInit,
    ) {
      FakeSource.last = this;
    }
    close() {
      this.closed = true;
    }
    emit(data: string) {
      this.onmessage?.({ data } as MessageEvent);
    }
  }

  it("parses notifications and counts, ignores malformed messages, closes on unsubscribe", () => {
    const adapter = createNotificationAdapter({
      call: (async () => undefined) as never,
      root: "http://127.0.0.1:4200",
      tokenProvider: () => "t k",
      eventSource: FakeSource as unknown as typeof EventSource,
    });
    const got: unknown[] = [];
    const close = adapter.subscribe({ onNotification: (x) => got.push(x.id), onUnread: (c) => got.push(c) });
    const src = FakeSource.last;
    expect(src.url).toBe("http://127.0.0.1:4200/api/v1/notifications/stream?access_token=t%20k");
    expect(src.init?.withCredentials).toBe(true);
    src.emit(JSON.stringify({ kind: "notification", payload: n("a1") }));
    src.emit("not json");
    src.emit(JSON.stringify({ kind: "unread", payload: { count: 7 } }));
    src.emit(JSON.stringify({ kind: "unread", payload: {} }));
    src.emit(JSON.stringify({ kind: "other", payload: {} }));
    // Wrong-shaped notifications never reach the page.
    for (const payload of [{ ...n("b1"), title: { zh: "x" } }, { ...n("b2"), body: 3 }, { id: 4 }, null]) {
      src.emit(JSON.stringify({ kind: "notification", payload }));
    }
    expect(got).toEqual(["a1", 7]);
    close();
    expect(src.closed).toBe(true);
  });

  it("reopens the stream with the current token on every token change", () => {
    let token = "old";
    const listeners = new Set<() => void>();
    const adapter = createNotificationAdapter({
      call: (async () => undefined) as never,
      root: "http://x",
      tokenProvider: () => token,
      eventSource: FakeSource as unknown as typeof EventSource,
      onTokenChange: (l) => {
        listeners.add(l);
        return () => listeners.delete(l);
      },
    });
    const got: string[] = [];
    const close = adapter.subscribe({ onNotification: (x) => got.push(x.id) });
    const first = FakeSource.last;
    // A store of the same token leaves the open stream alone.
    for (const l of listeners) l();
    expect(FakeSource.last).toBe(first);

    token = "renewed";
    for (const l of listeners) l();
    const second = FakeSource.last;
    expect(first.closed).toBe(true);
    expect(second.url).toBe("http://x/api/v1/notifications/stream?access_token=renewed");
    second.emit(JSON.stringify({ kind: "notification", payload: n("after") }));
    expect(got).toEqual(["after"]);

    close();
    expect(second.closed).toBe(true);
    expect(listeners.size).toBe(0);
  });

  it("unread count accepts a number or { count }; lists default their fields", async () => {
    const answers: unknown[] = [5, { count: 2 }, { data: [n("z")] }];
    const calls: string[] = [];
    const adapter = createNotificationAdapter({
      call: (async (path: string) => {
        calls.push(path);
        return answers.shift();
      }) as never,
      root: "http://x",
      tokenProvider: () => null,
    });
    expect(await adapter.unreadCount()).toBe(5);
    expect(await adapter.unreadCount()).toBe(2);
    expect(await adapter.list({ category: "risk", unread: true })).toEqual({ data: [n("z")], total: 0, unread: 0 });
    expect(calls[2]).toBe("/notifications?category=risk&unread=true&limit=20");
  });

  it("drops wrong-shaped entries of a list and reads a wrong-shaped page as empty", async () => {
    const answers: unknown[] = [
      { data: [n("ok"), { ...n("bad"), title: { text: "x" } }, { ...n("bad2"), createdAt: {} }, "x"], total: 4 },
      { data: {} },
      null,
    ];
    const adapter = createNotificationAdapter({
      call: (async () => answers.shift()) as never,
      root: "http://x",
      tokenProvider: () => null,
    });
    expect((await adapter.list()).data.map((x) => x.id)).toEqual(["ok"]);
    expect((await adapter.list()).data).toEqual([]);
    expect((await adapter.list()).data).toEqual([]);
  });
});
