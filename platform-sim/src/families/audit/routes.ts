// Inspection panel: channel-integrity statistics and anomaly details, and the
// authorised channel / region of codes that decides what counts as diverted.
import type { Context } from "hono";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { AUTHORIZE_FIELD_MAX_CHARS } from "../../../../contract/limits.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { codePlatform } from "../code-platform/store.ts";
import { auditPanel, MAX_AUTHORIZE_TOKENS, type AuthorizeTarget } from "./store.ts";

/** Who may declare authorised channels: code managers. */
const WRITE = ["quorin:code:manage"];

function readTarget(body: Record<string, unknown>): AuthorizeTarget {
  const batchId = str(body, "batchId", { max: 100 });
  const tokens = body.tokens;
  if (batchId && tokens !== undefined) fail(400, "batchId 与 tokens 只能二选一");
  if (batchId) return { batchId };
  if (tokens === undefined) fail(400, "需要 batchId 或 tokens");
  if (!Array.isArray(tokens) || tokens.some((t) => typeof t !== "string")) fail(400, "tokens 必须是字符串列表");
  if (tokens.length > MAX_AUTHORIZE_TOKENS) fail(413, `一次最多授权 ${MAX_AUTHORIZE_TOKENS} 个码`);
  const list = (tokens as string[]).map((t) => t.trim()).filter(Boolean);
  if (list.length === 0) fail(400, "tokens 不能为空");
  return { tokens: list };
}

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  auditPanel.register(ctx);
  const A = (c: Context) => auditPanel.of(ctx, authOf(c).orgId);

  api.get("/quorin/audit-panel/stats", (c) => c.json(A(c).stats()));

  api.get("/quorin/audit-panel/anomalies", (c) => c.json(A(c).anomalies(c.req.query("kind")?.trim() || undefined)));

  api.post("/quorin/audit-panel/authorize", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    const target = readTarget(body);
    const channel = str(body, "authorizedChannel", { max: AUTHORIZE_FIELD_MAX_CHARS });
    const region = str(body, "authorizedRegion", { max: AUTHORIZE_FIELD_MAX_CHARS });
    return c.json(A(c).authorize(target, { channel, region }));
  });
}
