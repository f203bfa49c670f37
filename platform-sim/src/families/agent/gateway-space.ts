// Gateway methods of the conversation space beyond plain chat: the text
// commands the runtime reports, session settings (model, soul, think level,
// fast mode, verbosity) and token counters, compaction with checkpoints
// (branch, restore), steering a run, answer feedback and attachment uploads.
// They keep their state next to the member's conversations, for the
// simulator's lifetime.
import { createHash } from "node:crypto";
import type { SimContext } from "../../context.ts";
import { conversation, conversationsOf, type ChatEntry, type Conversation } from "./store.ts";
import type { Caller } from "./tools.ts";

type Json = Record<string, unknown>;
type Who = { caller: Caller };

export class SpaceRpcError extends Error {}

/** Attachments are refused above this size (the console refuses them first). */
export const ATTACHMENT_LIMIT = 50 * 1024 * 1024;

const COMMANDS = [
  { name: "summary", description: "总结本会话", category: "session", args: [], executeLocal: false },
  {
    name: "batches",
    description: "列出最近的批次",
    category: "tools",
    args: [{ name: "count", required: false }],
    executeLocal: false,
  },
  // Same name as a built-in: the console keeps its own.
  { name: "model", description: "runtime model switch", category: "model", args: [], executeLocal: false },
  { name: "audit-log", description: "查看审计日志", category: "ops", args: [], executeLocal: false },
];

interface Checkpoint {
  id: string;
  createdAt: number;
  messages: ChatEntry[];
  tokensBefore: number;
}

interface Extra {
  settings: Json;
  checkpoints: Checkpoint[];
  feedback: Json[];
}

interface Upload {
  filename: string;
  mime: string;
  size: number;
  sha256: string;
}

const extras = new WeakMap<Conversation, Extra>();
const uploads = new WeakMap<object, Map<string, Upload>>();

function extraOf(conv: Conversation): Extra {
  let e = extras.get(conv);
  if (!e) extras.set(conv, (e = { settings: {}, checkpoints: [], feedback: [] }));
  return e;
}

/** A rough token count of a conversation (two characters a token). */
const tokensOf = (messages: readonly ChatEntry[]) =>
  Math.ceil(messages.reduce((n, m) => n + [...m.text].length, 0) / 2);

function uploadsOf(ctx: SimContext): Map<string, Upload> {
  let all = uploads.get(ctx.store);
  if (!all) uploads.set(ctx.store, (all = new Map()));
  return all;
}

const SETTINGS = {
  model: (v: unknown) => typeof v === "string" && v !== "",
  soulId: (v: unknown) => v === null || typeof v === "string",
  thinkingLevel: (v: unknown) => v === "low" || v === "medium" || v === "high",
  fastMode: (v: unknown) => typeof v === "boolean",
  verboseLevel: (v: unknown) => v === "off" || v === "on" || v === "full",
} as const;

/** What an upload token stands for, or an error for a token this gateway never issued. */
export function attachmentsOf(ctx: SimContext, tokens: unknown): Upload[] {
  if (tokens === undefined) return [];
  if (!Array.isArray(tokens)) throw new SpaceRpcError("attachments must be a list of upload tokens");
  return tokens.map((t) => {
    const u = typeof t === "string" ? uploadsOf(ctx).get(t) : undefined;
    if (!u) throw new SpaceRpcError("unknown attachment token");
    return u;
  });
}

/**
 * The space's methods; `base` holds the gateway's own (sessions.patch and
 * sessions.list are extended, chat.send starts a steered run).
 */
export function spaceMethods<W extends Who>(
  ctx: SimContext,
  base: Record<string, (p: Json, who: W) => unknown>,
): Record<string, (p: Json, who: W) => unknown> {
  const mine = (who: Who) => conversationsOf(ctx, who.caller.orgId, who.caller.userId);
  const existing = (p: Json, who: Who) => {
    const conv = mine(who).get(String(p.key ?? ""));
    if (!conv) throw new SpaceRpcError("session not found");
    return conv;
  };
  const checkpoint = (p: Json, who: Who) => {
    const conv = existing(p, who);
    const cp = extraOf(conv).checkpoints.find((c) => c.id === p.checkpointId);
    if (!cp) throw new SpaceRpcError("checkpoint not found");
    return { conv, cp };
  };

  return {
    "commands.list": () => ({ commands: COMMANDS }),

    "sessions.patch": (p, who) => {
      const changes = Object.entries(SETTINGS).filter(([k]) => k in p);
      for (const [k, valid] of changes)
        if (!valid(p[k])) throw new SpaceRpcError(`invalid ${k}: ${JSON.stringify(p[k])}`);
      const out = base["sessions.patch"]!(p, who);
      const conv = conversation(ctx, who.caller.orgId, who.caller.userId, String(p.key));
      for (const [k] of changes) extraOf(conv).settings[k] = p[k];
      return out;
    },

    "sessions.list": (p, who) => {
      const out = base["sessions.list"]!(p, who) as { sessions: Json[] };
      const convs = mine(who);
      const limit = typeof p.limit === "number" && p.limit > 0 ? p.limit : undefined;
      return {
        ...out,
        sessions: out.sessions.slice(0, limit).map((s) => {
          const conv = convs.get(String(s.key));
          if (!conv) return s;
          const input = tokensOf(conv.messages.filter((m) => m.role === "user"));
          const output = tokensOf(conv.messages.filter((m) => m.role === "assistant"));
          return {
            ...s,
            ...extraOf(conv).settings,
            inputTokens: input,
            outputTokens: output,
            totalTokens: input + output,
          };
        }),
      };
    },

    // Keeps the last two messages after a compaction record; all of them are kept in a checkpoint.
    "sessions.compact": (p, who) => {
      const conv = existing(p, who);
      if (conv.messages.length < 4) return { compacted: false, reason: "too few messages to compact" };
      const tokensBefore = tokensOf(conv.messages);
      extraOf(conv).checkpoints.push({
        id: ctx.store.nextId("ckpt"),
        createdAt: ctx.now(),
        messages: conv.messages.map((m) => ({ ...m })),
        tokensBefore,
      });
      conv.messages = [
        { id: ctx.store.nextId("compaction"), role: "compaction", text: "", ts: ctx.now() },
        ...conv.messages.slice(-2),
      ];
      conv.updatedAt = ctx.now();
      return { compacted: true, result: { tokensBefore, tokensAfter: tokensOf(conv.messages) } };
    },
    "sessions.compaction.list": (p, who) => ({
      checkpoints: extraOf(existing(p, who)).checkpoints.map((c) => ({
        id: c.id,
        createdAt: c.createdAt,
        messageCount: c.messages.length,
        tokensBefore: c.tokensBefore,
      })),
    }),
    "sessions.compaction.branch": (p, who) => {
      const { conv, cp } = checkpoint(p, who);
      const agent = conv.key.split(":")[1] ?? "main";
      const key = `agent:${agent}:direct:${ctx.store.nextId("branch")}`;
      const branch = conversation(ctx, who.caller.orgId, who.caller.userId, key);
      branch.messages = cp.messages.map((m) => ({ ...m }));
      branch.label = `${conv.label || "会话"} · 分支`;
      return { key };
    },
    "sessions.compaction.restore": (p, who) => {
      const { conv, cp } = checkpoint(p, who);
      conv.messages = cp.messages.map((m) => ({ ...m }));
      conv.updatedAt = ctx.now();
      return { key: conv.key };
    },

    // A steer reaches the run as a new message of the conversation.
    "sessions.steer": (p, who) => {
      const key = String(p.key ?? "");
      if (!key || typeof p.message !== "string" || !p.message.trim())
        throw new SpaceRpcError("key and message required");
      const runId = ctx.store.nextId("steer");
      base["chat.send"]!({ sessionKey: key, message: p.message, idempotencyKey: runId }, who);
      return { runId };
    },

    "chat.feedback": (p, who) => {
      const conv = mine(who).get(String(p.sessionKey ?? ""));
      const runId = String(p.runId ?? "");
      if (!conv || !conv.messages.some((m) => m.runId === runId && m.role === "assistant"))
        throw new SpaceRpcError("answer not found");
      if (p.rating !== "up" && p.rating !== "down") throw new SpaceRpcError("rating must be up or down");
      const entry = {
        runId,
        rating: p.rating,
        comment: typeof p.comment === "string" ? p.comment : "",
        categories: Array.isArray(p.categories) ? p.categories.filter((c) => typeof c === "string") : [],
      };
      const list = extraOf(conv).feedback;
      const at = list.findIndex((f) => f.runId === runId);
      if (at >= 0) list[at] = entry;
      else list.push(entry);
      return {};
    },
    "chat.feedback.list": (p, who) => ({
      feedback: extraOf(existing({ key: p.sessionKey }, who)).feedback,
    }),

    "attachments.upload": (p) => {
      const filename = typeof p.filename === "string" ? p.filename.trim() : "";
      const mime = typeof p.mime === "string" ? p.mime : "";
      const b64 = typeof p.base64 === "string" ? p.base64 : "";
      if (!filename || !mime) throw new SpaceRpcError("filename and mime required");
      const bytes = Buffer.from(b64, "base64");
      if (bytes.length !== p.size) throw new SpaceRpcError("size does not match the content");
      if (bytes.length > ATTACHMENT_LIMIT) throw new SpaceRpcError("attachment too large");
      const sha256 = createHash("sha256").update(bytes).digest("hex");
      const token = `att-${ctx.store.nextId("upload")}`;
      uploadsOf(ctx).set(token, { filename, mime, size: bytes.length, sha256 });
      return { token };
    },
  };
}
