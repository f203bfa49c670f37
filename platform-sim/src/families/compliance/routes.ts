// Suppression list: identifier-level opt-outs that conversion uploads and
// outreach must skip. Support staff add entries on a consumer's request;
// lifting one needs a reason, which stays in the entry's history (the entry
// itself is kept, marked lifted, so the trail survives).
//
//   GET    /quorin/suppression               active entries, newest first
//   GET    /quorin/suppression/{id}          one entry with its history (lifted ones too)
//   POST   /quorin/suppression/opt-out       { email?, phone?, reason? } → { suppressed, entries }
//   DELETE /quorin/suppression/{id}?reason=  lifts the entry; the reason is required
import type { Context } from "hono";
import type { OptOutResult } from "../../../../contract/suppression.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { normalise, publicEntry, suppression, type SuppressionRecord } from "./store.ts";
import { EMAIL_MAX_CHARS, PHONE_MAX_CHARS, REASON_MAX_CHARS } from "../../../../contract/limits.ts";

/** Either scope lets a member change the suppression list. */
export const SUPPRESSION_SCOPES = ["quorin:profile:manage", "quorin:profile:act"] as const;

const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function register(api: SimApp, ctx: SimContext): void {
  suppression.register(ctx);
  const list = (c: Context) => suppression.of(ctx, authOf(c).orgId);

  api.get("/quorin/suppression", (c) =>
    c.json(
      list(c)
        .filter((e) => e.liftedAt === undefined)
        .sort((a, b) => b.ts - a.ts)
        .map((e) => publicEntry(e)),
    ),
  );

  api.get("/quorin/suppression/:id", (c) => {
    const entry = list(c).find((e) => e.id === c.req.param("id"));
    if (!entry) fail(404, "抑制条目不存在");
    return c.json(publicEntry(entry, true));
  });

  api.post("/quorin/suppression/opt-out", requireScope(...SUPPRESSION_SCOPES), async (c) => {
    const body = await readJsonObject(c);
    const email = str(body, "email", { max: EMAIL_MAX_CHARS });
    const phone = str(body, "phone", { max: PHONE_MAX_CHARS });
    const reason = str(body, "reason", { max: REASON_MAX_CHARS });
    const scope = str(body, "scope", { max: 100 });
    if (!email && !phone) fail(400, "请填写邮箱或手机");
    if (email && !EMAIL_RE.test(email)) fail(400, `邮箱格式不正确:${email}`);
    if (phone && !/^\+?\d{5,20}$/.test(normalise("phone", phone))) fail(400, `手机号格式不正确:${phone}`);
    const auth = authOf(c);
    const entries = list(c);
    const now = ctx.now();
    const touched: SuppressionRecord[] = [];
    for (const [type, raw] of [
      ["email", email],
      ["phone", phone],
    ] as const) {
      if (!raw) continue;
      const value = normalise(type, raw);
      // Opting out twice keeps one entry: the list is per identifier.
      const existing = entries.find(
        (e) => e.liftedAt === undefined && e.identifierType === type && e.identifierValue === value,
      );
      if (existing) {
        touched.push(existing);
        continue;
      }
      const entry: SuppressionRecord = {
        id: ctx.store.nextId("sup"),
        identifierType: type,
        identifierValue: value,
        ...(scope ? { scope } : {}),
        ...(reason ? { reason } : {}),
        ts: now,
        history: [{ action: "suppressed", by: auth.userId, ts: now, ...(reason ? { reason } : {}) }],
      };
      entries.push(entry);
      touched.push(entry);
    }
    return c.json({ suppressed: touched.length, entries: touched.map((e) => publicEntry(e)) } satisfies OptOutResult);
  });

  // The reason travels as a query parameter: a DELETE carries no body here.
  api.delete("/quorin/suppression/:id", requireScope(...SUPPRESSION_SCOPES), (c) => {
    const entry = list(c).find((e) => e.id === c.req.param("id"));
    if (!entry || entry.liftedAt !== undefined) fail(404, "抑制条目不存在或已解除");
    const reason = c.req.query("reason")?.trim();
    if (!reason) fail(400, "解除抑制需填写原因(合规留痕)");
    if (reason.length > REASON_MAX_CHARS) fail(400, `原因超过 ${REASON_MAX_CHARS} 个字符`);
    const now = ctx.now();
    entry.liftedAt = now;
    entry.history.push({ action: "lifted", by: authOf(c).userId, ts: now, reason });
    return c.json(publicEntry(entry, true));
  });
}
