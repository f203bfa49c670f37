// Notifications of a member in an enterprise are core records (state.ts);
// these are the operations on them other modules share: the wire form, the
// unread count, and storing a notification with its push to open streams.
import type { PlatformNotification } from "../../../../contract/notifications.ts";
import type { SimContext } from "../../context.ts";
import type { Notification } from "../../state.ts";

/** The wire form: the store's record without its owner fields. */
export function toWire(n: Notification): PlatformNotification {
  const { userId: _u, orgId: _o, ...wire } = n;
  return wire;
}

export function unreadCount(ctx: SimContext, userId: string, orgId: string): number {
  return ctx.store.notificationsOf(userId, orgId).filter((n) => !n.isRead).length;
}

export function publishUnread(ctx: SimContext, userId: string, orgId: string): void {
  ctx.bus.publish(userId, orgId, { kind: "unread", payload: { count: unreadCount(ctx, userId, orgId) } });
}

/** Stores a notification for a member and pushes it to their open streams. */
export function createNotification(
  ctx: SimContext,
  input: Omit<Notification, "id" | "createdAt" | "isRead"> & { id?: string; createdAt?: string; isRead?: boolean },
): Notification {
  const n: Notification = {
    ...input,
    id: input.id ?? ctx.store.nextId("ntf"),
    createdAt: input.createdAt ?? ctx.nowIso(),
    isRead: input.isRead ?? false,
  };
  if (n.category === undefined) delete n.category;
  if (n.data === undefined) delete n.data;
  // Same id again replaces the earlier copy (re-delivery).
  ctx.store.core.notifications = ctx.store.core.notifications.filter((x) => !(x.id === n.id && x.userId === n.userId));
  ctx.store.core.notifications.push(n);
  ctx.bus.publish(n.userId, n.orgId, { kind: "notification", payload: toWire(n) });
  return n;
}
