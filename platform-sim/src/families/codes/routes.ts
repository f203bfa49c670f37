// Codes: segments, batches (issue, list, statistics, exports, batch binding),
// single codes (look-up, list, scans, bind, rebind, void) and covert marks.
// State lives in the enterprise's code platform (../code-platform); this file
// is the HTTP face of its codes.
import type { Context } from "hono";
import { zipSync, type Zippable } from "fflate";
import type { BatchCsv, IssueResult } from "../../../../contract/batches.ts";
import { requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, int, queryInt, readJsonObject, str, type JsonObject } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { codePlatform, platformOf } from "../code-platform/store.ts";
import { judgeScan } from "../routing/scan.ts";
import {
  CODE_STATUSES,
  DEFAULT_SCAN_DOMAIN,
  MAX_BATCH_COUNT,
  RESOLUTION_TYPES,
  type BindTarget,
  type ResolutionType,
} from "./store.ts";
import { qrPng } from "./qr-png.ts";
import { QR_ARCHIVE_MAX_CODES } from "../../../../contract/batches.ts";
import {
  BATCH_LABEL_MAX_CHARS,
  BATCH_NOTE_MAX_CHARS,
  BATCH_REF_MAX_CHARS,
  CODE_FIELD_MAX_CHARS,
  LINK_MAX_CHARS,
  REASON_MAX_CHARS,
  SEGMENT_NAME_MAX_CHARS,
  SEGMENT_NOTE_MAX_CHARS,
} from "../../../../contract/limits.ts";

/** Largest QR archive built on request (~1 ms a code); larger batches print from the CSV. */
export const MAX_QR_ARCHIVE_CODES = QR_ARCHIVE_MAX_CODES;

export const SCOPES = {
  create: "quorin:code:create",
  manage: "quorin:code:manage",
  read: "quorin:code:read",
  bind: "quorin:binding:create",
  rebind: "quorin:binding:update",
} as const;

/**
 * Reads a binding target. A url target must be an https link on a scan host
 * of the enterprise (the default domain or a verified one): nothing else may
 * be printed behind a code.
 */
export function readTarget(body: JsonObject, scanHosts: string[]): BindTarget {
  const resolutionType = str(body, "resolutionType", { required: true, oneOf: RESOLUTION_TYPES }) as ResolutionType;
  if (resolutionType === "url") {
    const url = str(body, "url", { max: LINK_MAX_CHARS });
    if (!url) fail(400, "直链绑定需要 url");
    let parsed: URL;
    try {
      parsed = new URL(url);
    } catch {
      fail(400, `落地链接不是合法网址:${url}`);
    }
    if (parsed.protocol !== "https:") fail(400, "落地链接必须使用 https");
    if (!scanHosts.includes(parsed.hostname))
      fail(400, `落地域名 ${parsed.hostname} 不在白名单(平台默认域名或已验证的品牌域名)`);
    return { resolutionType, url: parsed.toString() };
  }
  const ref = str(body, "ref", { max: 200 });
  if (!ref) fail(400, "绑定需要目标 ref");
  return { resolutionType, ref };
}

export function register(api: SimApp, ctx: SimContext): void {
  codePlatform.register(ctx);
  const P = (c: Context) => platformOf(ctx, c);

  // ---- segments ----------------------------------------------------------

  api.get("/quorin/codes/segments", (c) => c.json(P(c).codes.listSegments()));

  api.put("/quorin/codes/segments/:prefix", requireScope(SCOPES.manage), async (c) => {
    const body = await readJsonObject(c);
    const prefix = c.req.param("prefix").toUpperCase();
    const patch: Parameters<ReturnType<typeof P>["codes"]["updateSegment"]>[1] = {};
    const status = str(body, "status", { oneOf: ["active", "archived"] });
    if (status) patch.status = status;
    for (const key of ["name", "note"] as const) {
      const raw = body[key];
      if (raw === undefined || raw === null) continue;
      if (typeof raw !== "string") fail(400, `字段 ${key} 必须是字符串`);
      const max = key === "name" ? SEGMENT_NAME_MAX_CHARS : SEGMENT_NOTE_MAX_CHARS;
      if (raw.length > max) fail(400, `字段 ${key} 超过 ${max} 个字符`);
      patch[key] = raw;
    }
    if ("defaultResolutionType" in body) {
      const t = body.defaultResolutionType;
      if (t !== null && typeof t !== "string") fail(400, "字段 defaultResolutionType 必须是字符串");
      patch.defaultResolutionType = t;
    }
    return c.json(P(c).codes.updateSegment(prefix, patch));
  });

  // ---- batches -----------------------------------------------------------

  api.post("/quorin/codes/batch", requireScope(SCOPES.create), async (c) => {
    const body = await readJsonObject(c);
    const idempotencyKey = str(body, "idempotencyKey", { required: true, max: 200 });
    const segmentPrefix = str(body, "segmentPrefix", { required: true, max: 10 });
    const count = int(body, "count", { required: true, min: 1, max: MAX_BATCH_COUNT });
    const resolutionType = str(body, "resolutionType", { oneOf: ["item", "sku", "group"] }) as
      ResolutionType | undefined;
    const { codes } = P(c);
    const { batch, replayed } = codes.issue({
      idempotencyKey,
      segmentPrefix,
      count,
      label: str(body, "label", { max: BATCH_LABEL_MAX_CHARS }),
      note: str(body, "note", { max: BATCH_NOTE_MAX_CHARS }),
      segmentName: str(body, "segmentName", { max: SEGMENT_NAME_MAX_CHARS }),
      resolutionType,
      ref: str(body, "ref", { max: BATCH_REF_MAX_CHARS }),
    });
    // Written by hand: a batch of 1,000,000 tokens is ~17 MB of JSON.
    const bound = codes.boundText(batch);
    const head = JSON.stringify({
      batchId: batch.batchId,
      count: batch.count,
      seqStart: batch.seqStart,
      seqEnd: batch.seqEnd,
      ...(bound ? { bound } : {}),
      ...(replayed ? { replayed: true } : {}),
    } satisfies Omit<IssueResult, "tokens">);
    const json = Buffer.concat([
      Buffer.from(`${head.slice(0, -1)},"tokens":`),
      codes.batchTokensJson(batch.batchId),
      Buffer.from("}"),
    ]);
    return c.body(json, replayed ? 200 : 201, { "Content-Type": "application/json; charset=utf-8" });
  });

  api.get("/quorin/codes/batches", (c) => c.json(P(c).codes.listBatches()));

  api.get("/quorin/codes/batch/:batchId/stats", (c) => c.json(P(c).codes.batchStats(c.req.param("batchId"))));

  api.get("/quorin/codes/batch/:batchId/export", (c) =>
    c.json({ csv: P(c).codes.exportCsv(c.req.param("batchId")) } satisfies BatchCsv),
  );

  api.get("/quorin/codes/batch/:batchId/export-qr", (c) => {
    const { codes, domains } = P(c);
    const batchId = c.req.param("batchId");
    const batch = codes.getBatch(batchId);
    const domain = (c.req.query("domain") || DEFAULT_SCAN_DOMAIN).trim().toLowerCase();
    if (!domains.scanHosts().includes(domain)) fail(400, `域名 ${domain} 未验证,不能印在码上`);
    if (batch.count > MAX_QR_ARCHIVE_CODES) {
      fail(
        413,
        `二维码图包一次最多 ${MAX_QR_ARCHIVE_CODES} 个码,本批 ${batch.count} 个;请改用「导出 VDP CSV」交印刷厂生成二维码。`,
        { maxCodes: MAX_QR_ARCHIVE_CODES },
      );
    }
    const files: Zippable = {};
    const tokens = codes.batchTokens(batchId);
    tokens.forEach((token, i) => {
      const seq = String(batch.seqStart + i).padStart(String(batch.seqEnd).length, "0");
      // PNGs are already compressed: store them as they are.
      files[`${seq}-${token}.png`] = [qrPng(`https://${domain}/q/${token}`), { level: 0 }];
    });
    const zip = zipSync(files);
    return c.body(zip, 200, {
      "Content-Type": "application/zip",
      "Content-Disposition": `attachment; filename="quorin-qr-${batchId}.zip"`,
    });
  });

  api.post("/quorin/codes/batch/:batchId/bind", requireScope(SCOPES.bind), async (c) => {
    const body = await readJsonObject(c);
    const { codes, domains } = P(c);
    return c.json(codes.bindBatch(c.req.param("batchId"), readTarget(body, domains.scanHosts())));
  });

  // ---- single codes ------------------------------------------------------

  api.get("/quorin/codes", (c) => {
    const status = c.req.query("status") || undefined;
    if (status !== undefined && !(CODE_STATUSES as readonly string[]).includes(status))
      fail(400, `未知的状态:${status}`);
    return c.json(
      P(c).codes.listCodes({
        status,
        segment: c.req.query("segment") || undefined,
        batchId: c.req.query("batchId")?.trim() || undefined,
        limit: queryInt(c, "limit", 50, 0, 500),
        offset: queryInt(c, "offset", 0, 0, 100_000_000),
      }),
    );
  });

  api.get("/quorin/codes/:token", (c) => c.json(P(c).codes.getCode(c.req.param("token"))));

  api.get("/quorin/codes/:token/scans", (c) => c.json(P(c).codes.scans(c.req.param("token"))));

  api.post("/quorin/codes/:token/bind", requireScope(SCOPES.bind), async (c) => {
    const body = await readJsonObject(c);
    const { codes, domains } = P(c);
    return c.json(codes.bind(c.req.param("token"), readTarget(body, domains.scanHosts())));
  });

  api.post("/quorin/codes/:token/rebind", requireScope(SCOPES.rebind), async (c) => {
    const body = await readJsonObject(c);
    const { codes, domains } = P(c);
    return c.json(codes.rebind(c.req.param("token"), readTarget(body, domains.scanHosts())));
  });

  api.post("/quorin/codes/:token/void", requireScope(SCOPES.manage), async (c) => {
    const body = await readJsonObject(c);
    return c.json(P(c).codes.void(c.req.param("token"), str(body, "reason", { max: REASON_MAX_CHARS })));
  });

  // ---- covert marks ------------------------------------------------------

  api.post("/quorin/covert/assign", requireScope(SCOPES.manage), async (c) => {
    const body = await readJsonObject(c);
    return c.json(P(c).codes.assignCovert(str(body, "token", { required: true, max: CODE_FIELD_MAX_CHARS })));
  });

  // A check changes nothing, but it is a POST: it still needs the right to read codes.
  api.post("/quorin/covert/verify", requireScope(SCOPES.read, SCOPES.manage), async (c) => {
    const body = await readJsonObject(c);
    const token = str(body, "token", { required: true, max: CODE_FIELD_MAX_CHARS });
    const covert = str(body, "covert", { required: true, max: CODE_FIELD_MAX_CHARS });
    return c.json(P(c).codes.verifyCovert(token, covert));
  });
}

/**
 * Test-only routes under /__sim/ (the test router calls `registerSim`):
 * a consumer scan as the scan edge judges it (gate, routing) and records it, and
 * the seeded records' tokens.
 */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  // The edge judges the scan first (gate, then routing); a scan the gate stops
  // never reaches the code, so it neither counts nor activates it.
  sim.post("/codes/scan", async (c) => {
    const body = await readJsonObject(c);
    const token = str(body, "token", { required: true, max: CODE_FIELD_MAX_CHARS });
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const object = (key: string) => {
      const v = body[key];
      if (v === undefined || v === null) return undefined;
      if (typeof v !== "object" || Array.isArray(v)) fail(400, `${key} must be an object`);
      return v as Record<string, unknown>;
    };
    const geo = object("geo");
    const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : undefined);
    const codes = codePlatform.of(ctx, orgId).codes;
    codes.getCode(token);
    const decision = judgeScan(ctx, orgId, token, {
      ip: str(body, "ip", { max: 100 }),
      userAgent: str(body, "userAgent", { max: 1000 }),
      lang: str(body, "lang", { max: 35 }),
      userTimezone: str(body, "userTimezone", { max: 100 }),
      segmentHint: str(body, "segmentHint", { max: 100 }),
      region: text(geo?.region),
      geo: { country: text(geo?.cc) ?? text(geo?.country), timezone: text(geo?.timezone) },
    });
    if (decision.gate.outcome.kind !== "allow") return c.json({ code: codes.getCode(token), decision });
    const result = codes.scan(token, {
      channel: str(body, "channel", { max: 50 }),
      geo,
      device: object("device"),
    });
    return c.json({ ...result, decision });
  });

  sim.get("/codes/seed", (c) => c.json(codePlatform.seedIndex(ctx)));
}
