// The unified audit trail of the caller's enterprise, newest first.
//
//   GET /audit-logs/unified   ?actorUserId&resourceType&source&startDate&endDate&limit&offset → { data, total }
//   GET /audit-logs/export    the same filters (no paging) and format=csv|json → a file
//
// Reading needs shared:audit:read, exporting shared:audit:export.
import type { Context } from "hono";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, queryInt } from "../../http.ts";
import { auditTrail, type AuditEntry } from "./store.ts";

const DATE = /^\d{4}-\d{2}-\d{2}$/;
const SOURCES = new Set(["enterprise", "chatwoot", "logto"]);

function dateQuery(c: Context, key: string): string | undefined {
  const v = c.req.query(key)?.trim();
  if (!v) return undefined;
  if (!DATE.test(v) || Number.isNaN(Date.parse(`${v}T00:00:00Z`))) fail(400, `${key} 须为 YYYY-MM-DD 日期`);
  return v;
}

function filtered(ctx: SimContext, c: Context): AuditEntry[] {
  const actor = c.req.query("actorUserId")?.trim();
  const type = c.req.query("resourceType")?.trim();
  const source = c.req.query("source")?.trim();
  if (source && !SOURCES.has(source)) fail(400, "未知的来源");
  const start = dateQuery(c, "startDate");
  const end = dateQuery(c, "endDate");
  // Dates are whole days in UTC; the end day is included.
  const from = start ? Date.parse(`${start}T00:00:00Z`) : -Infinity;
  const to = end ? Date.parse(`${end}T00:00:00Z`) + 86_400_000 : Infinity;
  return auditTrail
    .of(ctx, authOf(c).orgId)
    .filter((e) => {
      const at = Date.parse(e.occurredAt);
      return (
        (!actor || e.actorUserId === actor) &&
        (!type || e.resourceType === type) &&
        (!source || e.source === source) &&
        at >= from &&
        at < to
      );
    })
    .sort((a, b) => b.occurredAt.localeCompare(a.occurredAt) || b.id.localeCompare(a.id));
}

const CSV_COLUMNS = [
  "occurredAt",
  "source",
  "actorEmail",
  "actorUserId",
  "action",
  "resourceType",
  "resourceId",
  "ipAddress",
] as const;

function csvCell(value: unknown): string {
  let text = value === null || value === undefined ? "" : String(value);
  // A cell a spreadsheet would read as a formula is quoted as text.
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[",\n\r]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function register(api: SimApp, ctx: SimContext): void {
  auditTrail.register(ctx);

  api.get("/audit-logs/unified", requireScope("shared:audit:read"), (c) => {
    const rows = filtered(ctx, c);
    const limit = queryInt(c, "limit", 25, 1, 200);
    const offset = queryInt(c, "offset", 0, 0, 1_000_000);
    return c.json({ data: rows.slice(offset, offset + limit), total: rows.length });
  });

  api.get("/audit-logs/export", requireScope("shared:audit:export"), (c) => {
    const format = c.req.query("format") ?? "csv";
    if (format === "xlsx") fail(501, "xlsx 导出暂未提供,请选择 CSV 或 JSON");
    if (format !== "csv" && format !== "json") fail(400, "format 须为 csv、json 或 xlsx");
    const rows = filtered(ctx, c);
    const day = ctx.nowIso().slice(0, 10);
    const disposition = `attachment; filename="quorin-audit-logs-${day}.${format}"`;
    if (format === "json") {
      return c.body(JSON.stringify(rows, null, 2), 200, {
        "Content-Type": "application/json; charset=utf-8",
        "Content-Disposition": disposition,
      });
    }
    const lines = [CSV_COLUMNS.join(","), ...rows.map((r) => CSV_COLUMNS.map((k) => csvCell(r[k])).join(","))];
    return c.body(`\uFEFF${lines.join("\r\n")}\r\n`, 200, {
      "Content-Type": "text/csv; charset=utf-8",
      "Content-Disposition": disposition,
    });
  });
}
