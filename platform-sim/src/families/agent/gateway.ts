// The stand-in agent runtime's gateway: a WebSocket on GATEWAY_PATH of the
// simulator's own HTTP server, speaking the runtime's frames.
//
//   request  { type: "req", id, method, params }
//   response { type: "res", id, ok, payload | error: { message } }
//   event    { type: "event", event, payload }
//
// Each socket gets a `connect.challenge` { nonce, ts } first and must answer
// with `connect`, carrying the gateway token (`auth.token`) and a device
// signature: the device id is the hex SHA-256 of the raw Ed25519 public key,
// and the signature covers
//   "v2|<device id>|<client id>|<client mode>|<role>|<scopes joined by ,>|<ts>|<token>|<nonce>".
// Only then do the other methods answer. Replies of `chat.send` stream as
// `chat` events (delta…, final). Test switches (runtime.ts) can refuse the
// handshake or hold the challenge back.
import { createHash, createPublicKey, randomBytes, verify } from "node:crypto";
import type { IncomingMessage, Server } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";
import type { SimContext } from "../../context.ts";
import { AGENTS, MODELS, agentHub, answer, type AgentNote } from "./assistant.ts";
import { loadedSkills } from "../market/routes.ts";
import { generatedAnswer, historyBlocks, runEvents, toolUsesOf } from "./gateway-agent.ts";
import { attachmentsOf, spaceMethods, SpaceRpcError } from "./gateway-space.ts";
import { runtimeViewMethods } from "./gateway-views.ts";
import { filesMethods, FilesRpcError } from "./gateway-files.ts";
import { verifyGatewayToken } from "./gateway-token.ts";
import { GATEWAY_PATH, RUNTIME_VERSION, runtimeSwitches } from "./runtime.ts";
import { conversation, conversationsOf, type ChatEntry } from "./store.ts";
import type { Caller } from "./tools.ts";

export { GATEWAY_PATH };

/** The text a device signs in the connect handshake. */
export function signatureInput(p: {
  deviceId: string;
  clientId: string;
  clientMode: string;
  role: string;
  scopes: readonly string[];
  ts: number;
  token: string;
  nonce: string;
}): string {
  return ["v2", p.deviceId, p.clientId, p.clientMode, p.role, p.scopes.join(","), String(p.ts), p.token, p.nonce].join(
    "|",
  );
}

/** Device id of a raw 32-byte Ed25519 public key. */
export function deviceIdOf(publicKey: Buffer): string {
  return createHash("sha256").update(publicKey).digest("hex");
}

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);

export class RpcError extends Error {}

export interface Connected {
  caller: Caller;
  roles: string[];
}

/** Checks a connect request against the challenge; gives who connected or a reason. */
export function checkConnect(
  ctx: SimContext,
  params: unknown,
  challenge: { nonce: string; ts: number },
): Connected | string {
  if (!isObj(params)) return "connect params missing";
  const auth = params.auth;
  const token = isObj(auth) && typeof auth.token === "string" ? auth.token : "";
  const claims = verifyGatewayToken(ctx, token);
  if (!claims) return "gateway token invalid or expired";
  const device = params.device;
  const client = params.client;
  if (!isObj(device) || !isObj(client)) return "device identity required";
  const { id, publicKey, signature, signedAt, nonce } = device;
  if (typeof id !== "string" || typeof publicKey !== "string" || typeof signature !== "string")
    return "device identity required";
  if (nonce !== challenge.nonce || signedAt !== challenge.ts) return "device signature does not answer the challenge";
  const raw = Buffer.from(publicKey, "base64url");
  if (raw.length !== 32 || deviceIdOf(raw) !== id) return "device id does not match its public key";
  const scopes = Array.isArray(params.scopes) ? params.scopes.filter((s): s is string => typeof s === "string") : [];
  const input = signatureInput({
    deviceId: id,
    clientId: String(client.id ?? ""),
    clientMode: String(client.mode ?? ""),
    role: String(params.role ?? ""),
    scopes,
    ts: challenge.ts,
    token,
    nonce: challenge.nonce,
  });
  let ok = false;
  try {
    const key = createPublicKey({ key: { kty: "OKP", crv: "Ed25519", x: publicKey }, format: "jwk" });
    ok = verify(null, Buffer.from(input, "utf8"), key, Buffer.from(signature, "base64url"));
  } catch {
    ok = false;
  }
  if (!ok) return "device signature invalid";
  // The platform token, when sent, gives the agent the member's rights of the moment.
  let rights = { scopes: claims.scopes, roles: claims.roles };
  if (typeof params.jwt === "string" && params.jwt) {
    const access = ctx.tokens.verifyAccess(params.jwt);
    if (!access.ok) return "platform token invalid or expired";
    if (access.claims.sub !== claims.sub || access.claims.org_id !== claims.org_id)
      return "platform token belongs to another member";
    rights = { scopes: access.claims.scopes, roles: access.claims.roles };
  }
  return {
    caller: { orgId: claims.org_id, userId: claims.sub, scopes: new Set(rights.scopes) },
    roles: rights.roles,
  };
}

function wireMessage(m: ChatEntry) {
  return { id: m.id, role: m.role, content: historyBlocks(m.text, m.tools), timestamp: m.ts, runId: m.runId };
}

/** Splits a reply into a few growing prefixes (the streamed deltas). */
function deltas(text: string): string[] {
  const chars = [...text];
  const step = Math.max(1, Math.ceil(chars.length / 4));
  const out: string[] = [];
  for (let i = step; i < chars.length; i += step) out.push(chars.slice(0, i).join(""));
  out.push(text);
  return out;
}

export interface CronJob {
  id: string;
  name: string;
  schedule: string;
  message: string;
  enabled: boolean;
  createdAt: number;
}
/** Scheduled jobs of each member's runtime (kept for the simulator's lifetime). */
const cronJobs = new WeakMap<object, Map<string, CronJob[]>>();
function jobsOf(ctx: SimContext, who: Connected): CronJob[] {
  let all = cronJobs.get(ctx.store);
  if (!all) cronJobs.set(ctx.store, (all = new Map()));
  const key = `${who.caller.orgId}/${who.caller.userId}`;
  let mine = all.get(key);
  if (!mine) all.set(key, (mine = []));
  return mine;
}

/** Serves one socket. */
function serveSocket(ctx: SimContext, ws: WebSocket): void {
  const challenge = { nonce: randomBytes(16).toString("base64url"), ts: ctx.now() };
  let connected: Connected | null = null;
  let unsubscribe: (() => void) | null = null;

  const send = (frame: Json) => {
    if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(frame));
  };
  const event = (name: string, payload: unknown) => send({ type: "event", event: name, payload });

  const runs = new Map<string, { sessionKey: string; stop: () => void }>();
  ws.on("close", () => {
    unsubscribe?.();
    for (const r of runs.values()) r.stop();
  });

  const editMessage = (p: Json, who: Connected) => {
    const conv = conversationsOf(ctx, who.caller.orgId, who.caller.userId).get(String(p.sessionKey ?? ""));
    const messageId = String(p.messageId ?? "");
    const entry = conv?.messages.find((m) => m.id === messageId);
    if (!conv || !entry || typeof p.newContent !== "string") throw new RpcError("message not found");
    (conv.edits ??= new Map()).set(messageId, p.newContent);
    return {};
  };

  if (!runtimeSwitches(ctx).withholdChallenge) event("connect.challenge", challenge);

  const methods: Record<string, (p: Json, who: Connected) => unknown> = {
    ...runtimeViewMethods(ctx, { jobsOf: (who) => jobsOf(ctx, who), event }),
    "agents.list": () => ({ agents: AGENTS }),
    "models.list": () => ({ models: MODELS }),
    "skills.status": (_p, who) => ({
      skills: [
        { skillKey: "quorin-codes", name: "码平台查询", disabled: false, eligible: true, userInvocable: true },
        { skillKey: "quorin-writes", name: "审批写操作", disabled: false, eligible: true, userInvocable: true },
        { skillKey: "internal-audit", name: "内部审计", userInvocable: true, blockedByAllowlist: true },
        ...loadedSkills(ctx, who.caller.orgId, who.caller.userId),
      ],
    }),
    "sessions.list": (_p, who) => ({
      sessions: [...conversationsOf(ctx, who.caller.orgId, who.caller.userId).values()]
        .sort((a, b) => b.updatedAt - a.updatedAt)
        .map((c) => ({ key: c.key, label: c.label, updatedAt: c.updatedAt, messageCount: c.messages.length })),
      defaults: { model: MODELS[0]!.id },
    }),
    "sessions.patch": (p, who) => {
      const key = String(p.key ?? "");
      if (!key) throw new RpcError("key required");
      const conv = conversation(ctx, who.caller.orgId, who.caller.userId, key);
      if (typeof p.label === "string") conv.label = p.label;
      return {};
    },
    "sessions.delete": (p, who) => {
      conversationsOf(ctx, who.caller.orgId, who.caller.userId).delete(String(p.key ?? ""));
      return {};
    },
    "sessions.reset": (p, who) => {
      conversation(ctx, who.caller.orgId, who.caller.userId, String(p.key ?? "")).messages = [];
      return {};
    },
    "chat.history": (p, who) => {
      const key = String(p.sessionKey ?? "");
      const limit = typeof p.limit === "number" && p.limit > 0 ? p.limit : 200;
      const conv = conversationsOf(ctx, who.caller.orgId, who.caller.userId).get(key);
      return { sessionKey: key, messages: (conv?.messages ?? []).slice(-limit).map(wireMessage) };
    },
    "chat.send": (p, who) => {
      const sessionKey = String(p.sessionKey ?? "");
      const message = typeof p.message === "string" ? p.message : "";
      const runId =
        typeof p.idempotencyKey === "string" && p.idempotencyKey ? p.idempotencyKey : ctx.store.nextId("run");
      if (!sessionKey || !message.trim()) throw new RpcError("sessionKey and message required");
      const files = attachmentsOf(ctx, p.attachments);
      const conv = conversation(ctx, who.caller.orgId, who.caller.userId, sessionKey);
      // A retried send with the same key is the same message.
      if (conv.messages.some((m) => m.runId === runId && m.role === "user")) return { runId, status: "duplicate" };
      conv.messages.push({ id: `u_${runId}`, role: "user", text: message, ts: ctx.now(), runId });
      conv.updatedAt = ctx.now();
      const slow = /长回答|long answer/i.test(message);
      const generated = generatedAnswer(message);
      const reply = withFiles(
        echoOf(message) ?? generated ?? (slow ? { text: LONG_ANSWER } : answer(ctx, who.caller, sessionKey, message)),
        files,
      );
      const tools = toolUsesOf(runId, reply);
      const stored: ChatEntry = { id: `m_${runId}`, role: "assistant", text: reply.text, ts: ctx.now(), runId, tools };
      conv.messages.push(stored);
      const agentEvents = runEvents(runId, sessionKey, message, tools, ctx.now);
      setImmediate(() => agentEvents.before.forEach((e) => event("agent", e)));
      // Stream after the response frame has gone out; a long answer streams
      // slowly enough to be stopped.
      const parts = generated ? generated.parts : slow ? slowDeltas(reply.text) : deltas(reply.text);
      let seq = 0;
      let timer: ReturnType<typeof setTimeout> | undefined;
      const stop = () => {
        clearTimeout(timer);
        runs.delete(runId);
        stored.text = seq > 0 ? parts[seq - 1]! : "";
        event("chat", { runId, sessionKey, seq: ++seq, state: "aborted" });
      };
      runs.set(runId, { sessionKey, stop });
      const next = () => {
        const part = parts[seq];
        if (part === undefined) {
          runs.delete(runId);
          event("chat", { runId, sessionKey, seq: ++seq, state: "final", message: assistant(reply.text) });
          agentEvents.after.forEach((e) => event("agent", e));
          return;
        }
        seq++;
        event("chat", { runId, sessionKey, seq, state: "delta", message: assistant(part) });
        if (slow) timer = setTimeout(next, 100);
        else if (generated) timer = setTimeout(next, 10);
        else setImmediate(next);
      };
      if (slow) timer = setTimeout(next, 100);
      else setImmediate(next);
      return { runId, status: "started" };
    },
    "chat.abort": (p) => {
      const key = String(p.sessionKey ?? "");
      let aborted = false;
      for (const r of [...runs.values()]) if (r.sessionKey === key) (r.stop(), (aborted = true));
      return { aborted };
    },
    "chat.message-edits.list": (p, who) => {
      const conv = conversationsOf(ctx, who.caller.orgId, who.caller.userId).get(String(p.sessionKey ?? ""));
      return {
        edits: [...(conv?.edits ?? new Map()).entries()].map(([messageId, content]) => ({ messageId, content })),
      };
    },
    "chat.edit-message-persist": (p, who) => editMessage(p, who),
    "chat.edit-message": (p, who) => editMessage(p, who),
    "quota.me": () => ({
      dailyTokenUsed: 1200,
      dailyTokenLimit: 200_000,
      perUserDailyUsed: 300,
      perUserDailyLimit: 50_000,
    }),
    "cron.list": (_p, who) => ({ jobs: jobsOf(ctx, who) }),
    "cron.add": (p, who) => {
      const name = typeof p.name === "string" ? p.name.trim() : "";
      const schedule = typeof p.schedule === "string" ? p.schedule.trim() : "";
      const message = typeof p.message === "string" ? p.message.trim() : "";
      if (!name || !message) throw new RpcError("name and message required");
      if (schedule.split(/\s+/).length !== 5) throw new RpcError("schedule must be a five-field cron expression");
      const job = { id: ctx.store.nextId("cron"), name, schedule, message, enabled: true, createdAt: ctx.now() };
      jobsOf(ctx, who).push(job);
      return job;
    },
    "cron.remove": (p, who) => {
      const jobs = jobsOf(ctx, who);
      const at = jobs.findIndex((j) => j.id === p.id);
      if (at < 0) throw new RpcError("job not found");
      jobs.splice(at, 1);
      return {};
    },
  };

  Object.assign(methods, spaceMethods(ctx, { ...methods }));
  Object.assign(methods, filesMethods(ctx, { ...methods }, event));

  ws.on("message", (data, isBinary) => {
    if (isBinary) return;
    let frame: unknown;
    try {
      frame = JSON.parse(data.toString());
    } catch {
      return;
    }
    if (!isObj(frame) || frame.type !== "req" || typeof frame.id !== "string" || typeof frame.method !== "string")
      return;
    const { id, method } = frame;
    const params = isObj(frame.params) ? frame.params : {};
    const reply = (ok: boolean, body: unknown) =>
      send(ok ? { type: "res", id, ok, payload: body } : { type: "res", id, ok, error: { message: body } });

    if (method === "connect") {
      if (connected) return reply(false, "already connected");
      const result = runtimeSwitches(ctx).rejectHandshake
        ? "handshake refused by gateway"
        : checkConnect(ctx, params, challenge);
      if (typeof result === "string") return reply(false, result);
      connected = result;
      const { userId, orgId } = result.caller;
      unsubscribe = agentHub(ctx).subscribe(userId, orgId, (msg) => {
        if (msg.kind === "config") return event("config-changed", msg.payload);
        const note = msg.payload as AgentNote;
        event("chat", {
          runId: note.runId,
          sessionKey: note.sessionKey,
          seq: 1,
          state: "final",
          message: assistant(note.text),
        });
      });
      return reply(true, { protocol: 3, server: { name: "openclaw-sim", version: RUNTIME_VERSION } });
    }
    if (!connected) return reply(false, "connect first");
    const handler = methods[method];
    if (!handler) return reply(false, `unknown method: ${method}`);
    try {
      reply(true, handler(params, connected));
    } catch (e) {
      if (e instanceof RpcError || e instanceof SpaceRpcError || e instanceof FilesRpcError)
        return reply(false, e.message);
      reply(false, "internal error");
      console.error(`[platform-sim] gateway ${method} failed: ${e instanceof Error ? e.stack : String(e)}`);
    }
  });
}

/** The answer notes the attachments it received. */
function withFiles<R extends { text: string }>(reply: R, files: readonly { filename: string }[]): R {
  return files.length
    ? { ...reply, text: `${reply.text}\n\n已收到附件:${files.map((f) => f.filename).join("、")}` }
    : reply;
}

/** "复述:" / "echo:" asks the agent to answer with the rest verbatim (the console's rendering tests). */
function echoOf(message: string): { text: string } | null {
  const m = /^(?:复述|echo)[:：]\s?([\s\S]*)$/i.exec(message.trim());
  return m ? { text: m[1]! } : null;
}

const LONG_ANSWER = Array.from({ length: 30 }, (_, i) => `第 ${i + 1} 段:码平台的批次、号段与扫码数据说明。`).join(
  "\n",
);

/** A long answer in many small steps. */
function slowDeltas(text: string): string[] {
  const chars = [...text];
  const out: string[] = [];
  for (let i = 4; i < chars.length; i += 4) out.push(chars.slice(0, i).join(""));
  out.push(text);
  return out;
}

function assistant(text: string) {
  return { role: "assistant", content: [{ type: "text", text }] };
}

/** Serves the gateway on an HTTP server's upgrade requests to GATEWAY_PATH; returns a closer. */
export function attachGateway(server: Server, ctx: SimContext): () => void {
  const wss = new WebSocketServer({ noServer: true });
  wss.on("connection", (ws) => serveSocket(ctx, ws));
  const onUpgrade = (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const path = new URL(req.url ?? "/", "http://gateway").pathname;
    if (path !== GATEWAY_PATH) {
      socket.destroy();
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => wss.emit("connection", ws, req));
  };
  server.on("upgrade", onUpgrade);
  return () => {
    server.off("upgrade", onUpgrade);
    for (const ws of wss.clients) ws.terminate();
    wss.close();
  };
}

/** Sends `config-changed` { scope } to every socket of a member (test route, role changes). */
export function broadcastConfigChanged(ctx: SimContext, userId: string, orgId: string, scope: string): number {
  return agentHub(ctx).publish(userId, orgId, { kind: "config", payload: { scope } });
}
