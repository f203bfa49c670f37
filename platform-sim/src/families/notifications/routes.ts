// Notifications of the signed-in member in the token's enterprise: list,
// unread count, read, read-all, delete, clear, and a server-sent event stream.
// Stream messages are JSON `{ kind, payload }`: "notification" carries one
// notification, "unread" carries `{ count }`.
import type { Context } from "hono";
import type { NotificationPage } from "../../../../contract/notifications.ts";
import { authOf, selfService } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, queryInt } from "../../http.ts";
import type { Notification } from "../../state.ts";
import { publishUnread, toWire, unreadCount } from "./store.ts";

function newestFirst(a: Notification, b: Notification): number {
  return b.createdAt.localeCompare(a.createdAt) || a.id.localeCompare(b.id);
}

export function register(api: SimApp, ctx: SimContext): void {
  const mine = (c: Context) => {
    const auth = authOf(c);
    return { auth, list: ctx.store.notificationsOf(auth.userId, auth.orgId) };
  };

  api.get("/notifications", (c) => {
    const { auth, list } = mine(c);
    const limit = queryInt(c, "limit", 20, 1, 200);
    const offset = queryInt(c, "offset", 0, 0, 1_000_000);
    const category = c.req.query("category");
    const unreadOnly = c.req.query("unread") === "true";
    const matching = list
      .filter((n) => (!category || n.category === category || n.type === category) && (!unreadOnly || !n.isRead))
      .sort(newestFirst);
    return c.json({
      data: matching.slice(offset, offset + limit).map(toWire),
      total: matching.length,
      unread: unreadCount(ctx, auth.userId, auth.orgId),
    } satisfies NotificationPage);
  });

  api.get("/notifications/unread-count", (c) => {
    const { auth } = mine(c);
    return c.json({ count: unreadCount(ctx, auth.userId, auth.orgId) });
  });

  api.post("/notifications/read-all", selfService, (c) => {
    const { auth, list } = mine(c);
    let updated = 0;
    for (const n of list) {
      if (!n.isRead) {
        n.isRead = true;
        updated++;
      }
    }
    publishUnread(ctx, auth.userId, auth.orgId);
    return c.json({ updated, unread: 0 });
  });

  // Registered before "/notifications/:id" so "clear" is not taken for an id.
  api.delete("/notifications/clear", selfService, (c) => {
    const { auth } = mine(c);
    const onlyRead = c.req.query("onlyRead") === "true";
    const before = ctx.store.core.notifications.length;
    ctx.store.core.notifications = ctx.store.core.notifications.filter(
      (n) => !(n.userId === auth.userId && n.orgId === auth.orgId && (!onlyRead || n.isRead)),
    );
    const deleted = before - ctx.store.core.notifications.length;
    publishUnread(ctx, auth.userId, auth.orgId);
    return c.json({ deleted, unread: unreadCount(ctx, auth.userId, auth.orgId) });
  });

  api.patch("/notifications/:id/read", selfService, (c) => {
    const { auth, list } = mine(c);
    const n = list.find((x) => x.id === c.req.param("id"));
    if (!n) fail(404, "通知不存在");
    n.isRead = true;
    publishUnread(ctx, auth.userId, auth.orgId);
    return c.json(toWire(n));
  });

  api.delete("/notifications/:id", selfService, (c) => {
    const { auth } = mine(c);
    const id = c.req.param("id");
    const idx = ctx.store.core.notifications.findIndex(
      (n) => n.id === id && n.userId === auth.userId && n.orgId === auth.orgId,
    );
    if (idx < 0) fail(404, "通知不存在");
    ctx.store.core.notifications.splice(idx, 1);
    publishUnread(ctx, auth.userId, auth.orgId);
    return c.body(null, 204);
  });

  // Server-sent events. The global auth accepts `access_token` in the query
  // for paths ending in /stream, since EventSource cannot set headers.
  api.get("/notifications/stream", (c) => {
    const { auth } = mine(c);
    const encoder = new TextEncoder();
    let cleanup = () => {};
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        let closed = false;
        const send = (text: string) => {
          if (closed) return;
          try {
            controller.enqueue(encoder.encode(text));
          } catch {
            cleanup();
          }
        };
        const unsubscribe = ctx.bus.subscribe(auth.userId, auth.orgId, (msg) =>
          send(`data: ${JSON.stringify(msg)}\n\n`),
        );
        const heartbeat = setInterval(() => send(": keep-alive\n\n"), ctx.options.streamHeartbeatSeconds * 1000);
        heartbeat.unref?.();
        cleanup = () => {
          if (closed) return;
          closed = true;
          clearInterval(heartbeat);
          unsubscribe();
          try {
            controller.close();
          } catch {
            // Already closed by the consumer.
          }
        };
        c.req.raw.signal?.addEventListener("abort", () => cleanup(), { once: true });
        send(`retry: 3000\n\n`);
        send(
          `data: ${JSON.stringify({ kind: "unread", payload: { count: unreadCount(ctx, auth.userId, auth.orgId) } })}\n\n`,
        );
      },
      cancel() {
        cleanup();
      },
    });
    return new Response(body, {
      status: 200,
      headers: {
        "Content-Type": "text/event-stream; charset=utf-8",
        "Cache-Control": "no-cache, no-transform",
        Connection: "keep-alive",
        "X-Accel-Buffering": "no",
      },
    });
  });
}
