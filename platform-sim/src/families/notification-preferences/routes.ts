// The signed-in member's notification preferences in the token's enterprise.
//
//   GET /notifications/catalog        the events one can subscribe to
//   GET /notifications/preferences    enterprise-level and the caller's user-level switches
//   PUT /notifications/preferences    { preferences: [{ eventType, channel, isEnabled }] } (user level)
//   GET /notifications/quiet-hours    { startMinute, endMinute, digestEnabled } or null
//   PUT /notifications/quiet-hours    { scope: "user", startMinute, endMinute, digestEnabled }; null minutes clear
import { authOf, selfService } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, readJsonObject, type JsonObject } from "../../http.ts";
import type { NotificationPreference } from "../../../../contract/admin/notification-preferences.ts";
import { auditWrites } from "../admin-audit/store.ts";
import { NOTIFICATION_CATALOG, notificationSettings, type StoredPreference } from "./store.ts";

const EVENT_TYPES = new Set(NOTIFICATION_CATALOG.map((e) => e.eventType));

function minute(body: JsonObject, key: string): number | null {
  const v = body[key];
  if (v === null || v === undefined) return null;
  if (typeof v !== "number" || !Number.isInteger(v) || v < 0 || v > 1439) fail(400, `${key} 须为 0 到 1439 的整数`);
  return v;
}

export function register(api: SimApp, ctx: SimContext): void {
  notificationSettings.register(ctx);
  auditWrites(api, ctx, "notification-preference", "/notifications/preferences");
  auditWrites(api, ctx, "notification-quiet-hours", "/notifications/quiet-hours");
  const of = (orgId: string) => notificationSettings.of(ctx, orgId);

  api.get("/notifications/catalog", (c) => c.json(NOTIFICATION_CATALOG));

  api.get("/notifications/preferences", (c) => {
    const auth = authOf(c);
    const s = of(auth.orgId);
    const level = (scopeLevel: string) => (p: StoredPreference) => ({ ...p, scopeLevel }) as NotificationPreference;
    return c.json([...s.enterprise.map(level("enterprise")), ...(s.users.get(auth.userId) ?? []).map(level("user"))]);
  });

  api.put("/notifications/preferences", selfService, async (c) => {
    const auth = authOf(c);
    const body = await readJsonObject(c);
    if (!Array.isArray(body.preferences) || body.preferences.length > 500) fail(400, "preferences 须为列表");
    const changes: StoredPreference[] = body.preferences.map((raw: unknown) => {
      const p = (raw ?? {}) as JsonObject;
      if (typeof p.eventType !== "string" || !EVENT_TYPES.has(p.eventType)) fail(400, "未知的事件类型");
      if (p.channel !== "inapp" && p.channel !== "im") fail(400, "channel 须为 inapp 或 im");
      if (typeof p.isEnabled !== "boolean") fail(400, "isEnabled 须为布尔值");
      return { eventType: p.eventType, channel: p.channel, isEnabled: p.isEnabled };
    });
    const s = of(auth.orgId);
    const mine = s.users.get(auth.userId) ?? [];
    for (const ch of changes) {
      const at = mine.findIndex((p) => p.eventType === ch.eventType && p.channel === ch.channel);
      if (at >= 0) mine[at] = ch;
      else mine.push(ch);
    }
    s.users.set(auth.userId, mine);
    return c.body(null, 204);
  });

  api.get("/notifications/quiet-hours", (c) => {
    const auth = authOf(c);
    return c.json(of(auth.orgId).quiet.get(auth.userId) ?? null);
  });

  api.put("/notifications/quiet-hours", selfService, async (c) => {
    const auth = authOf(c);
    const body = await readJsonObject(c);
    if (body.scope !== undefined && body.scope !== "user") fail(400, "scope 只能是 user");
    const start = minute(body, "startMinute");
    const end = minute(body, "endMinute");
    if ((start === null) !== (end === null)) fail(400, "开始与结束时间须同时填写");
    const digestEnabled = bool(body, "digestEnabled", false) ?? false;
    const quiet = of(auth.orgId).quiet;
    if (start === null || end === null) quiet.delete(auth.userId);
    else quiet.set(auth.userId, { startMinute: start, endMinute: end, digestEnabled });
    return c.body(null, 204);
  });
}
