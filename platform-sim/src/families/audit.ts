// Inspection panel: channel-integrity statistics and anomaly details, and the
// authorised channel / region of codes that decides what counts as diverted.
import type { Context } from "hono";
import { authOf, requireScope } from "../auth.ts";
import type { SimApp, SimContext } from "../context.ts";
import { fail, readJsonObject, str } from "../http.ts";
import { DAY, HOUR, SEED_IDS } from "../state.ts";
import { AuditStore, MAX_AUTHORIZE_TOKENS, type AuthorizeTarget } from "./audit-store.ts";
import { codePlatform, codeSeedIndex, ensureCodePlatform } from "./code-platform.ts";
import { orgSlice, seedClock } from "./org-slice.ts";

/** Who may declare authorised channels: code managers. */
const WRITE = ["quorin:code:manage"];

export const auditSlice = orgSlice<AuditStore>(
  "audit-panel",
  (ctx, orgId) => new AuditStore(codePlatform(ctx, orgId).codes, ctx.now),
  (s, ctx) => {
    const { codes } = codePlatform(ctx, SEED_IDS.demoOrg);
    const clock = seedClock(s, ctx.now);
    const store = new AuditStore(codes, clock.now, (prefix) => s.prng.id(prefix));
    const index = codeSeedIndex(ctx);
    const gift = codes.batchTokens(index.skuBatchId, 0, 40);
    const spring = codes.batchTokens(index.springBatchId, 12, 10);

    // Gift boxes for the Shanghai distributor, before any of them was scanned:
    // scans elsewhere are cross-region sales.
    clock.at(36 * DAY);
    store.authorize({ tokens: gift.slice(0, 24) }, { region: "上海" });
    // Spring water sold through the WeChat shop only.
    clock.at(51 * DAY);
    store.authorize({ tokens: spring }, { channel: "wechat" });
    // The blank distributor batch is meant for the US marketplace.
    clock.at(11 * DAY);
    store.authorize({ batchId: index.blankBatchId }, { channel: "amazon-us", region: "US" });

    const listings: [number, Record<string, unknown>][] = [
      [30, { marketplace: "amazon-us", asin: "B0CQR7T2LM", seller: "QuickDeal Store", price: "USD 18.99" }],
      [
        34,
        {
          marketplace: "amazon-us",
          asin: "B0CQR7T2LM",
          seller: 'Best "Tea", Deals LLC',
          price: "USD 15.50",
          note: "跟卖页价格低于授权价 40%",
        },
      ],
      [38, { marketplace: "amazon-de", asin: "B0D1XK9QFE", seller: "Handelshaus Ost", price: "EUR 21.00" }],
    ];
    listings.forEach(([i, detail], k) =>
      store.report(gift[i]!, "amazon_hijack_suspect", detail, s.anchor - (9 - k * 3) * DAY - 5 * HOUR),
    );
    clock.done();
    return store;
  },
);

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
  ensureCodePlatform(ctx);
  auditSlice.ensure(ctx);
  const A = (c: Context) => auditSlice.of(ctx, authOf(c).orgId);

  api.get("/quorin/audit-panel/stats", (c) => c.json(A(c).stats()));

  api.get("/quorin/audit-panel/anomalies", (c) => c.json(A(c).anomalies(c.req.query("kind")?.trim() || undefined)));

  api.post("/quorin/audit-panel/authorize", requireScope(...WRITE), async (c) => {
    const body = await readJsonObject(c);
    const target = readTarget(body);
    const channel = str(body, "authorizedChannel", { max: 100 });
    const region = str(body, "authorizedRegion", { max: 100 });
    return c.json(A(c).authorize(target, { channel, region }));
  });
}
