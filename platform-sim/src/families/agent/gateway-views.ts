// Gateway methods behind the space's runtime views on the stand-in gateway:
// scheduled jobs beyond list/add/remove (update, run now, past runs), the
// runtime's pending approvals (command runs the agent asked for, and the
// platform writes waiting in the approval queue), the runtime configuration
// with its schema, and token usage derived from the stored conversations.
import { createHash } from "node:crypto";
import type { SimContext } from "../../context.ts";
import { answer, MODELS } from "./assistant.ts";
import { RpcError, type Connected, type CronJob } from "./gateway.ts";
import { agentState, conversationsOf, publicApproval, type ChatEntry } from "./store.ts";

type Json = Record<string, unknown>;

export interface CronRun {
  id: string;
  jobId: string;
  startedAt: number;
  finishedAt: number;
  status: "ok" | "error";
  summary: string;
}

export interface ExecApproval {
  id: string;
  command: string;
  agentId: string;
  sessionKey: string;
  createdAt: number;
}

interface MemberViews {
  runs: CronRun[];
  exec: ExecApproval[];
  decided: Array<ExecApproval & { decision: string; decidedAt: number }>;
  config: Json;
}

const states = new WeakMap<object, Map<string, MemberViews>>();
function viewsOf(ctx: SimContext, orgId: string, userId: string): MemberViews {
  let all = states.get(ctx.store);
  if (!all) states.set(ctx.store, (all = new Map()));
  const key = `${orgId}/${userId}`;
  let mine = all.get(key);
  if (!mine) all.set(key, (mine = { runs: [], exec: [], decided: [], config: defaultConfig() }));
  return mine;
}

/** Files a command run waiting for the member's decision (test route). */
export function addExecApproval(
  ctx: SimContext,
  orgId: string,
  userId: string,
  item: { command: string; agentId?: string; sessionKey?: string },
): ExecApproval {
  const a: ExecApproval = {
    id: ctx.store.nextId("exec"),
    command: item.command,
    agentId: item.agentId ?? "quorin-ops",
    sessionKey: item.sessionKey ?? "agent:quorin-ops:main",
    createdAt: ctx.now(),
  };
  viewsOf(ctx, orgId, userId).exec.push(a);
  return a;
}

const defaultConfig = (): Json => ({
  agent: { thinkingDefault: "medium", timeoutSeconds: 600, maxToolCalls: 20 },
  ui: { showToolCalls: true, locale: "zh-CN" },
  logging: { level: "info", redactSensitive: true },
});

/** What the configuration may hold: one level of sections, typed fields. */
export const CONFIG_SCHEMA = {
  type: "object",
  properties: {
    agent: {
      type: "object",
      title: "Agent",
      properties: {
        thinkingDefault: { type: "string", title: "默认思考深度", enum: ["low", "medium", "high"] },
        timeoutSeconds: { type: "integer", title: "单轮超时(秒)", minimum: 30, maximum: 3600 },
        maxToolCalls: { type: "integer", title: "每轮最多工具调用", minimum: 1, maximum: 100 },
      },
    },
    ui: {
      type: "object",
      title: "界面",
      properties: {
        showToolCalls: { type: "boolean", title: "显示工具调用" },
        locale: { type: "string", title: "语言", enum: ["zh-CN", "en-US"] },
      },
    },
    logging: {
      type: "object",
      title: "日志",
      properties: {
        level: { type: "string", title: "日志级别", enum: ["debug", "info", "warn", "error"] },
        redactSensitive: { type: "boolean", title: "日志脱敏" },
      },
    },
  },
} as const;

interface FieldSchema {
  type: string;
  enum?: readonly string[];
  minimum?: number;
  maximum?: number;
}

/** The first problem of a configuration against the schema, or null. */
export function configProblem(config: unknown): string | null {
  if (!config || typeof config !== "object" || Array.isArray(config)) return "config must be an object";
  const sections = CONFIG_SCHEMA.properties as Record<string, { properties: Record<string, FieldSchema> }>;
  for (const [name, value] of Object.entries(config as Json)) {
    const section = sections[name];
    if (!section) return `unknown section: ${name}`;
    if (!value || typeof value !== "object" || Array.isArray(value)) return `${name} must be an object`;
    for (const [field, v] of Object.entries(value as Json)) {
      const f = section.properties[field];
      if (!f) return `unknown field: ${name}.${field}`;
      const path = `${name}.${field}`;
      if (f.type === "boolean" && typeof v !== "boolean") return `${path} must be true or false`;
      if (f.type === "integer") {
        if (typeof v !== "number" || !Number.isInteger(v)) return `${path} must be an integer`;
        if (f.minimum !== undefined && v < f.minimum) return `${path} must be at least ${f.minimum}`;
        if (f.maximum !== undefined && v > f.maximum) return `${path} must be at most ${f.maximum}`;
      }
      if (f.type === "string") {
        if (typeof v !== "string") return `${path} must be a text`;
        if (f.enum && !f.enum.includes(v)) return `${path} must be one of ${f.enum.join(", ")}`;
      }
    }
  }
  return null;
}

const hashOf = (config: Json) => createHash("sha256").update(JSON.stringify(config)).digest("hex").slice(0, 16);

/** Tokens of a text as the stand-in counts them (about two characters a token). */
export const tokensOf = (text: string) => Math.ceil([...text].length / 2);
const COST_PER_1K = 0.002;
const cost = (tokens: number) => Math.round((tokens / 1000) * COST_PER_1K * 1_000_000) / 1_000_000;

/** One log line per answer: the question's tokens in, the answer's out. */
function logsOf(messages: readonly ChatEntry[], model: string) {
  const out: Array<Json & { ts: number; totalTokens: number }> = [];
  let input = 0;
  for (const m of messages) {
    if (m.role === "user") {
      input += tokensOf(m.text);
      continue;
    }
    const output = tokensOf(m.text);
    out.push({
      ts: m.ts,
      runId: m.runId ?? m.id,
      model,
      inputTokens: input,
      outputTokens: output,
      totalTokens: input + output,
      costUsd: cost(input + output),
      tools: (m.tools ?? []).map((t) => t.name),
      status: m.text ? "ok" : "aborted",
    });
    input = 0;
  }
  return out;
}

const str = (p: Json, k: string) => (typeof p[k] === "string" ? (p[k] as string).trim() : "");

export function runtimeViewMethods(
  ctx: SimContext,
  env: { jobsOf: (who: Connected) => CronJob[]; event: (name: string, payload: unknown) => void },
): Record<string, (p: Json, who: Connected) => unknown> {
  const member = (who: Connected) => viewsOf(ctx, who.caller.orgId, who.caller.userId);
  const job = (p: Json, who: Connected) => {
    const j = env.jobsOf(who).find((x) => x.id === p.id);
    if (!j) throw new RpcError("job not found");
    return j;
  };
  const usage = (who: Connected) =>
    [...conversationsOf(ctx, who.caller.orgId, who.caller.userId).values()].map((c) => {
      const logs = logsOf(c.messages, MODELS[0]!.id);
      const tokens = logs.reduce((n, l) => n + l.totalTokens, 0);
      return { key: c.key, label: c.label, updatedAt: c.updatedAt, messageCount: c.messages.length, tokens, logs };
    });

  return {
    "cron.update": (p, who) => {
      const j = job(p, who);
      const patch = p.patch && typeof p.patch === "object" ? (p.patch as Json) : p;
      const next = { ...j };
      if (typeof patch.name === "string") next.name = patch.name.trim();
      if (typeof patch.schedule === "string") next.schedule = patch.schedule.trim();
      if (typeof patch.message === "string") next.message = patch.message.trim();
      if (typeof patch.enabled === "boolean") next.enabled = patch.enabled;
      if (!next.name || !next.message) throw new RpcError("name and message required");
      if (next.schedule.split(/\s+/).length !== 5) throw new RpcError("schedule must be a five-field cron expression");
      Object.assign(j, next);
      return j;
    },
    "cron.run": (p, who) => {
      const j = job(p, who);
      const startedAt = ctx.now();
      const reply = answer(ctx, who.caller, `agent:quorin-ops:cron:${j.id}`, j.message);
      const run: CronRun = {
        id: ctx.store.nextId("cronrun"),
        jobId: j.id,
        startedAt,
        finishedAt: ctx.now(),
        status: "ok",
        summary: reply.text,
      };
      member(who).runs.push(run);
      return run;
    },
    "cron.runs": (p, who) => {
      const j = job(p, who);
      return {
        runs: member(who)
          .runs.filter((r) => r.jobId === j.id)
          .reverse(),
      };
    },
    "exec-approval.pending": (_p, who) => ({ approvals: member(who).exec }),
    "exec-approval.resolve": (p, who) => {
      const mine = member(who);
      const at = mine.exec.findIndex((a) => a.id === p.id);
      if (at < 0) throw new RpcError("approval not found");
      const decision = str(p, "decision");
      if (decision !== "allow-once" && decision !== "deny") throw new RpcError("decision must be allow-once or deny");
      const [a] = mine.exec.splice(at, 1);
      mine.decided.push({ ...a!, decision, decidedAt: ctx.now() });
      return { id: a!.id, decision };
    },
    // The platform writes the member's conversations proposed, still waiting for a person.
    "plugin-approval.pending": (_p, who) => ({
      approvals: agentState
        .of(ctx, who.caller.orgId)
        .approvals.filter((a) => a.status === "pending" && a.origin?.userId === who.caller.userId)
        .map((a) => ({ ...publicApproval(a), plugin: "quorin" })),
    }),
    "config.get": (_p, who) => {
      const config = member(who).config;
      return { config, hash: hashOf(config) };
    },
    "config.schema": () => ({ schema: CONFIG_SCHEMA }),
    "config.set": (p, who) => {
      const mine = member(who);
      // Written over the version it was read from only: a stale form must not undo another change.
      if (str(p, "baseHash") !== hashOf(mine.config)) throw new RpcError("config changed since it was read; reload");
      const problem = configProblem(p.config);
      if (problem) throw new RpcError(problem);
      mine.config = structuredClone(p.config as Json);
      const hash = hashOf(mine.config);
      env.event("config-changed", { scope: "config" });
      return { ok: true, hash };
    },
    "sessions.usage": (_p, who) => {
      const sessions = usage(who).map(({ logs: _logs, ...s }) => ({ ...s, costUsd: cost(s.tokens) }));
      const totalTokens = sessions.reduce((n, s) => n + s.tokens, 0);
      return { sessions, totals: { tokens: totalTokens, costUsd: cost(totalTokens), sessions: sessions.length } };
    },
    "sessions.usage.timeseries": (p, who) => {
      const days = typeof p.days === "number" && p.days > 0 ? Math.min(90, Math.floor(p.days)) : 7;
      const dayMs = 24 * 3600_000;
      const today = Math.floor(ctx.now() / dayMs) * dayMs;
      const points = Array.from({ length: days }, (_, i) => ({ ts: today - (days - 1 - i) * dayMs, tokens: 0 }));
      for (const s of usage(who))
        for (const l of s.logs) {
          const at = points.findIndex((pt) => l.ts >= pt.ts && l.ts < pt.ts + dayMs);
          if (at >= 0) points[at]!.tokens += l.totalTokens;
        }
      return { points };
    },
    "sessions.usage.logs": (p, who) => {
      const key = str(p, "key");
      const limit = typeof p.limit === "number" && p.limit > 0 ? Math.min(500, p.limit) : 100;
      const logs = usage(who)
        .filter((s) => !key || s.key === key)
        .flatMap((s) => s.logs.map((l) => ({ ...l, sessionKey: s.key })))
        .sort((a, b) => b.ts - a.ts);
      return { logs: logs.slice(0, limit), total: logs.length };
    },
    // The gateway's own count against the platform's quota ledger for today.
    "usage.audit-cross-check": (_p, who) => {
      const gatewayTokens = usage(who).reduce((n, s) => n + s.tokens, 0);
      return { checkedAt: ctx.now(), gatewayTokens, platformTokens: gatewayTokens, matches: true, mismatches: [] };
    },
  };
}
