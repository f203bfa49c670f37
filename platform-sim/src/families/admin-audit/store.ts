// The enterprise's unified audit trail (enterprise, support and identity
// sources), and the hook the administration families call so that every
// change made through them lands here.
import type { Context } from "hono";
import { authOf } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { seedAuditEntries } from "./seed.ts";

export type AuditSource = "enterprise" | "chatwoot" | "logto";

export interface AuditEntry {
  id: string;
  source: AuditSource;
  occurredAt: string;
  actorEmail: string | null;
  actorUserId: string | null;
  action: string;
  resourceType: string;
  resourceId: string | null;
  ipAddress: string | null;
  before: Record<string, unknown> | null;
  after: Record<string, unknown> | null;
}

export const auditTrail = enterpriseState<AuditEntry[]>("admin-audit", {
  empty: () => [],
  seed: (s) => seedAuditEntries(s),
});

// Field names whose values never reach the trail (secrets, keys, certificates).
const SECRET_FIELD = /secret|password|token|aes|cert|serviceaccount|accesskeyid|apikey|privatekey/i;
export const REDACTED = "[已隐藏]";

/** A copy of a request body fit for the trail: secret fields replaced, depth and size bounded. */
export function redactForAudit(value: unknown, depth = 0): unknown {
  if (depth > 4) return "…";
  if (Array.isArray(value)) return value.slice(0, 50).map((v) => redactForAudit(v, depth + 1));
  if (value !== null && typeof value === "object") {
    const out: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(value as Record<string, unknown>)) {
      out[k] =
        SECRET_FIELD.test(k) && v !== null && v !== undefined && v !== "" ? REDACTED : redactForAudit(v, depth + 1);
    }
    return out;
  }
  if (typeof value === "string" && value.length > 500) return `${value.slice(0, 500)}…`;
  return value;
}

const VERB_OF_METHOD: Record<string, string> = { POST: "create", PUT: "update", PATCH: "update", DELETE: "delete" };
const WORD = /^[a-z][a-z-]*$/;

/**
 * The action and resource id of a write from its path below the family's
 * base: `POST /sso` → create, `POST /sso/{id}/test` → test,
 * `PUT /roles/{id}/scopes` → scopes.update, `DELETE /sso/{id}` → delete.
 */
export function describeWrite(method: string, base: string, path: string): { verb: string; resourceId: string | null } {
  const rest = path.slice(base.length).split("/").filter(Boolean).map(decodeURIComponent);
  const ids = rest.filter((seg) => !WORD.test(seg));
  const last = rest.at(-1);
  const firstId = rest.findIndex((seg) => !WORD.test(seg));
  const sub = firstId >= 0 ? rest.slice(firstId + 1).find((seg) => WORD.test(seg)) : undefined;
  const methodVerb = VERB_OF_METHOD[method] ?? method.toLowerCase();
  let verb: string;
  if (method === "POST") verb = last !== undefined && WORD.test(last) ? last : "create";
  else verb = sub ? `${sub}.${methodVerb}` : methodVerb;
  // A word-like key (a provider name) is the id when the path has nothing else.
  const wordId = rest.length > (method === "POST" ? 1 : 0) ? (rest[0] ?? null) : null;
  return { verb, resourceId: ids.at(-1) ?? wordId };
}

export interface RecordInput {
  action: string;
  resourceType: string;
  resourceId: string | null;
  before?: Record<string, unknown> | null;
  after?: Record<string, unknown> | null;
}

/** Appends one entry for the caller of `c` to their enterprise's trail. */
export function recordChange(ctx: SimContext, c: Context, input: RecordInput): void {
  const auth = authOf(c);
  const user = ctx.store.core.users.get(auth.userId);
  auditTrail.of(ctx, auth.orgId).push({
    id: ctx.store.nextId("aud"),
    source: "enterprise",
    occurredAt: ctx.nowIso(),
    actorEmail: user?.email ?? null,
    actorUserId: auth.userId,
    action: input.action,
    resourceType: input.resourceType,
    resourceId: input.resourceId,
    ipAddress: c.req.header("x-forwarded-for")?.split(",")[0]?.trim() || "127.0.0.1",
    before: input.before ?? null,
    after: input.after ?? null,
  });
}

const recorded = new WeakSet<Request>();

/** A path the hook watches, with the verb its writes record when the path alone does not say. */
export type AuditedPath = string | { path: string; verb: string };

/**
 * The hook: records every successful write under each path (and its
 * sub-paths) as `<resourceType>.<verb>` with the request body, secrets
 * redacted. A family calls it once, before its routes.
 */
export function auditWrites(api: SimApp, ctx: SimContext, resourceType: string, ...paths: AuditedPath[]): void {
  for (const entry of paths) {
    const base = typeof entry === "string" ? entry : entry.path;
    const fixedVerb = typeof entry === "string" ? undefined : entry.verb;
    const matcher = new RegExp(`^(?:/api/v1)?${base.replace(/:[A-Za-z]+/g, "[^/]+")}(?=/|$)`);
    const handler = async (c: Context, next: () => Promise<void>) => {
      await next();
      const method = c.req.method;
      if (method === "GET" || method === "HEAD" || method === "OPTIONS" || c.res.status >= 400) return;
      const prefix = c.req.path.match(matcher)?.[0];
      if (prefix === undefined || recorded.has(c.req.raw)) return;
      recorded.add(c.req.raw);
      const described = describeWrite(method, prefix, c.req.path);
      let body: unknown = null;
      if ((c.req.header("content-type") ?? "").includes("json")) body = await c.req.json().catch(() => null);
      let resourceId = described.resourceId;
      if (resourceId === null && c.res.headers.get("content-type")?.includes("json")) {
        const reply = (await c.res
          .clone()
          .json()
          .catch(() => null)) as { id?: unknown } | null;
        if (typeof reply?.id === "string") resourceId = reply.id;
      }
      const after =
        body !== null && typeof body === "object" ? (redactForAudit(body) as Record<string, unknown>) : null;
      const action = `${resourceType}.${fixedVerb ?? described.verb}`;
      recordChange(ctx, c, { action, resourceType, resourceId, after });
    };
    api.use(base, handler);
    api.use(`${base}/*`, handler);
  }
}
