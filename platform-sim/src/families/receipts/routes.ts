// Receipt review.
//
//   GET  /quorin/receipts/review/queue   every receipt awaiting review
//   GET  /quorin/receipts                newest first; optional status, limit (1..200, default 50), offset
//   GET  /quorin/receipts/{id}
//   POST /quorin/receipts/{id}/review    { decision: "approve" | "reject", reason? }
//
// Deciding needs quorin:receipt:approve and happens once: a receipt no longer
// in "review" is refused, so a reward is never paid twice.
import type { Context } from "hono";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, queryInt, readJsonObject, str } from "../../http.ts";
import { campaigns } from "../campaigns/store.ts";
import { cdp } from "../cdp/store.ts";
import { publicReceipt, receipts } from "./store.ts";

export const RECEIPT_APPROVE_SCOPE = "quorin:receipt:approve";
const LABELS: Record<string, string> = { verified: "已通过", rejected: "已驳回", pending: "处理中" };

export function register(api: SimApp, ctx: SimContext): void {
  receipts.register(ctx);
  const list = (c: Context) => receipts.of(ctx, authOf(c).orgId);
  const find = (c: Context) => {
    const r = list(c).find((x) => x.id === c.req.param("id"));
    if (!r) fail(404, "小票不存在");
    return r;
  };

  api.get("/quorin/receipts/review/queue", (c) =>
    c.json(
      list(c)
        .filter((r) => r.status === "review")
        .sort((a, b) => b.ts - a.ts)
        .map(publicReceipt),
    ),
  );

  api.get("/quorin/receipts", (c) => {
    const status = c.req.query("status")?.trim();
    const limit = queryInt(c, "limit", 50, 1, 200);
    const offset = queryInt(c, "offset", 0, 0, 1_000_000);
    const rows = list(c)
      .filter((r) => !status || r.status === status)
      .sort((a, b) => b.ts - a.ts || (a.id < b.id ? -1 : 1));
    return c.json(rows.slice(offset, offset + limit).map(publicReceipt));
  });

  api.get("/quorin/receipts/:id", (c) => c.json(publicReceipt(find(c))));

  api.post("/quorin/receipts/:id/review", requireScope(RECEIPT_APPROVE_SCOPE), async (c) => {
    const r = find(c);
    const body = await readJsonObject(c);
    const decision = str(body, "decision", { required: true, oneOf: ["approve", "reject"] });
    const reason = str(body, "reason", { max: 500 });
    if (r.status !== "review") fail(409, `该小票已裁决(${LABELS[r.status] ?? r.status}),不能重复裁决`);
    if (decision === "reject" && !reason) fail(400, "驳回需填写原因");
    const auth = authOf(c);
    r.decidedBy = auth.userId;
    r.decidedAt = ctx.now();
    if (decision === "reject") {
      r.status = "rejected";
      r.rejectReason = reason;
      return c.json(publicReceipt(r));
    }
    r.status = "verified";
    r.conversionReported = true;
    const people = cdp.of(ctx, auth.orgId);
    const profile = r.profileId ? people.profiles.find((p) => p.id === r.profileId) : undefined;
    if (profile) people.addTag(profile.id, "receipt_verified", "receipt");
    if (r.campaignId) {
      const state = campaigns.of(ctx, auth.orgId);
      if (state.campaigns.some((x) => x.id === r.campaignId)) {
        state.redemptions.push({
          id: ctx.store.nextId("rdm"),
          campaignId: r.campaignId,
          ...(profile ? { profileId: profile.id } : {}),
          ...(profile?.codes[0] ? { code: profile.codes[0] } : {}),
          status: "won",
          ts: ctx.now(),
        });
      }
    }
    return c.json(publicReceipt(r));
  });
}
