import assert from "node:assert/strict";
import { createHash, generateKeyPairSync, sign, type KeyObject } from "node:crypto";
import type { AddressInfo } from "node:net";
import { after, describe, it } from "node:test";
import { serve } from "@hono/node-server";
import WebSocket from "ws";
import { attachGateway, deviceIdOf, GATEWAY_PATH, signatureInput } from "../src/families/agent/gateway.ts";
import { testSim } from "../src/testing.ts";

const SCOPES = ["operator.read", "operator.write"];

interface Frame {
  type: string;
  id?: string;
  ok?: boolean;
  payload?: any;
  error?: { message: string };
  event?: string;
}

/** A gateway client over a real socket: frames in arrival order, calls by id. */
class Peer {
  private frames: Frame[] = [];
  private waiters: Array<() => void> = [];
  private n = 0;
  readonly closed: Promise<number>;
  constructor(readonly ws: WebSocket) {
    ws.on("message", (d) => {
      this.frames.push(JSON.parse(d.toString()) as Frame);
      for (const w of this.waiters.splice(0)) w();
    });
    this.closed = new Promise((r) => ws.on("close", (code) => r(code)));
  }
  static async open(url: string): Promise<Peer> {
    const ws = new WebSocket(url);
    const peer = new Peer(ws);
    await new Promise((resolve, reject) => {
      ws.once("open", resolve);
      ws.once("error", reject);
    });
    return peer;
  }
  async next(test: (f: Frame) => boolean): Promise<Frame> {
    for (;;) {
      const i = this.frames.findIndex(test);
      if (i >= 0) return this.frames.splice(i, 1)[0]!;
      await new Promise<void>((r) => this.waiters.push(r));
    }
  }
  event(name: string, test: (p: any) => boolean = () => true) {
    return this.next((f) => f.type === "event" && f.event === name && test(f.payload));
  }
  async call(method: string, params: unknown = {}): Promise<Frame> {
    const id = `c${++this.n}`;
    this.ws.send(JSON.stringify({ type: "req", id, method, params }));
    return this.next((f) => f.type === "res" && f.id === id);
  }
}

function device() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x!, "base64url");
  return { privateKey, raw, id: deviceIdOf(raw), publicKey: raw.toString("base64url") };
}

function connectParams(
  dev: ReturnType<typeof device>,
  token: string,
  challenge: { nonce: string; ts: number },
  jwt?: string,
  override: { key?: KeyObject; nonce?: string; id?: string } = {},
) {
  const id = override.id ?? dev.id;
  const input = signatureInput({
    deviceId: id,
    clientId: "openclaw-control-ui",
    clientMode: "ui",
    role: "operator",
    scopes: SCOPES,
    ts: challenge.ts,
    token,
    nonce: override.nonce ?? challenge.nonce,
  });
  const signature = sign(null, Buffer.from(input), override.key ?? dev.privateKey).toString("base64url");
  return {
    minProtocol: 3,
    maxProtocol: 4,
    client: { id: "openclaw-control-ui", mode: "ui", version: "0.1.0", platform: "test" },
    role: "operator",
    scopes: SCOPES,
    auth: { token },
    ...(jwt ? { jwt } : {}),
    device: {
      id,
      publicKey: dev.publicKey,
      signature,
      signedAt: challenge.ts,
      nonce: override.nonce ?? challenge.nonce,
    },
  };
}

async function setup() {
  const sim = testSim();
  const server = serve({ fetch: sim.app.fetch, hostname: "127.0.0.1", port: 0 });
  await new Promise((r) => server.once("listening", r));
  const detach = attachGateway(server as any, sim.ctx);
  const port = (server.address() as AddressInfo).port;
  after(() => {
    detach();
    server.close();
  });
  const url = `ws://127.0.0.1:${port}${GATEWAY_PATH}`;
  const admin = (await sim.signIn()).access_token;
  const gatewayToken = async (jwt: string) =>
    (await sim.call("POST", "/quorin/agent/runtime/sessions", { token: jwt })).json.token as string;

  /** A connected peer for a member. */
  const connect = async (jwt: string) => {
    const peer = await Peer.open(url);
    const challenge = (await peer.event("connect.challenge")).payload;
    const res = await peer.call("connect", connectParams(device(), await gatewayToken(jwt), challenge, jwt));
    assert.equal(res.ok, true, JSON.stringify(res.error));
    return peer;
  };
  /** Sends a message and gives the final text of its run. */
  const ask = async (peer: Peer, text: string, sessionKey = "agent:quorin-ops:main") => {
    const idempotencyKey = `k-${Math.random()}`;
    const sent = await peer.call("chat.send", { sessionKey, message: text, deliver: false, idempotencyKey });
    assert.equal(sent.ok, true);
    const final = await peer.event("chat", (p) => p.runId === idempotencyKey && p.state === "final");
    return final.payload.message.content[0].text as string;
  };
  return { sim, url, admin, gatewayToken, connect, ask };
}

describe("agent gateway handshake", () => {
  it("accepts a device whose signature answers the challenge and refuses every altered handshake", async () => {
    const { sim, url, admin, gatewayToken } = await setup();
    const token = await gatewayToken(admin);
    const other = generateKeyPairSync("ed25519").privateKey;
    const cases: Array<[string, (d: ReturnType<typeof device>, c: any) => unknown, string | null]> = [
      ["good", (d, c) => connectParams(d, token, c, admin), null],
      ["stale nonce", (d, c) => connectParams(d, token, c, admin, { nonce: "old" }), "challenge"],
      ["signed by another key", (d, c) => connectParams(d, token, c, admin, { key: other }), "signature invalid"],
      ["id of another key", (d, c) => connectParams(d, token, c, admin, { id: "ab".repeat(32) }), "public key"],
      ["forged token", (d, c) => connectParams(d, `${token}x`, c, admin), "token invalid"],
      ["no device", (_d, c) => ({ ...(connectParams(device(), token, c) as any), device: undefined }), "device"],
    ];
    for (const [name, params, refusal] of cases) {
      const peer = await Peer.open(url);
      const challenge = (await peer.event("connect.challenge")).payload;
      assert.equal(typeof challenge.nonce, "string");
      const res = await peer.call("connect", params(device(), challenge));
      if (refusal === null) assert.equal(res.ok, true, `${name}: ${JSON.stringify(res.error)}`);
      else {
        assert.equal(res.ok, false, name);
        assert.match(res.error!.message, new RegExp(refusal), name);
        // Nothing else answers before a handshake succeeds.
        assert.equal((await peer.call("agents.list")).ok, false, name);
      }
      peer.ws.close();
    }

    // The switch refuses even a good handshake; another withholds the challenge.
    await sim.call("POST", "/__sim/agent/runtime", { body: { rejectHandshake: true } });
    const refused = await Peer.open(url);
    const ch = (await refused.event("connect.challenge")).payload;
    assert.equal((await refused.call("connect", connectParams(device(), token, ch, admin))).ok, false);
    await sim.call("POST", "/__sim/agent/runtime", { body: { rejectHandshake: false, withholdChallenge: true } });
    const silent = await Peer.open(url);
    assert.equal((await silent.call("agents.list")).error?.message, "connect first");
  });

  it("lists agents, models and invocable skills, and pushes config-changed", async () => {
    const { sim, admin, connect } = await setup();
    const peer = await connect(admin);
    const [agents, models, skills] = await Promise.all([
      peer.call("agents.list"),
      peer.call("models.list"),
      peer.call("skills.status"),
    ]);
    assert.deepEqual(
      agents.payload.agents.map((a: any) => a.id),
      ["quorin-ops"],
    );
    assert.ok(models.payload.models.every((m: any) => Array.isArray(m.defaultForRoles)));
    assert.ok(skills.payload.skills.some((s: any) => s.blockedByAllowlist));
    const pushed = await sim.call("POST", "/__sim/agent/config-changed", { body: { scope: "role.changed" } });
    assert.equal(pushed.json.delivered, 1);
    assert.equal((await peer.event("config-changed")).payload.scope, "role.changed");
  });
});

describe("stand-in agent and approval queue", () => {
  it("answers read questions from the enterprise's data and streams deltas before the final", async () => {
    const { sim, admin, connect, ask } = await setup();
    const peer = await connect(admin);
    const batches = (await sim.call("GET", "/quorin/codes/batches", { token: admin })).json as any[];
    const total = batches.reduce((n, b) => n + b.count, 0);
    assert.equal(
      await ask(peer, "现在有多少批次?"),
      `当前共有 ${batches.length} 个批次,合计 ${total.toLocaleString("en-US")} 个码。`,
    );
    assert.match(await ask(peer, "近 30 天扫码多少次"), /^近 30 天共扫码 [\d,]+ 次。$/);
    const codes = (await sim.call("GET", "/quorin/codes?limit=1", { token: admin })).json;
    const token = (codes.items ?? codes)[0].token as string;
    assert.match(await ask(peer, `查一下 ${token}`), new RegExp(`^码 ${token} 的状态是 \\w+`));

    const history = await peer.call("chat.history", { sessionKey: "agent:quorin-ops:main", limit: 200 });
    assert.equal(history.payload.messages.length, 6);
    // A retried send with the same idempotency key is not a second message.
    const again = await peer.call("chat.send", {
      sessionKey: "agent:quorin-ops:main",
      message: "x",
      idempotencyKey: history.payload.messages[0].runId,
    });
    assert.equal(again.payload.status, "duplicate");
  });

  it("files writes as approvals that only an approver can decide, runs them and reports to the conversation", async () => {
    const { sim, admin, connect, ask } = await setup();
    const viewer = (await sim.signIn("agentop")).access_token;
    const peer = await connect(admin);
    assert.match(await ask(peer, "在号段 A1 发码 500 个"), /已提交到审批队列/);
    const pending = (await sim.call("GET", "/quorin/agent/approvals?status=pending", { token: viewer })).json as any[];
    assert.equal(pending.length, 1);
    const [item] = pending;
    assert.deepEqual(
      { tool: item.tool, args: item.args },
      { tool: "quorin_issue_codes", args: { count: 500, prefix: "A1" } },
    );
    assert.equal(item.origin, undefined);

    // The viewer holds quorin:agent:act only: reading yes, deciding no.
    for (const path of [`/quorin/agent/approvals/${item.id}/approve`, `/quorin/agent/approvals/${item.id}/reject`]) {
      const r = await sim.call("POST", path, { token: viewer, body: { reason: "x" } });
      assert.equal(r.status, 403, path);
    }
    const before = ((await sim.call("GET", "/quorin/codes/batches", { token: admin })).json as any[]).length;
    const approved = await sim.call("POST", `/quorin/agent/approvals/${item.id}/approve`, { token: admin });
    assert.equal(approved.status, 204);
    const batches = (await sim.call("GET", "/quorin/codes/batches", { token: admin })).json as any[];
    assert.equal(batches.length, before + 1);
    assert.deepEqual({ count: batches[0].count, prefix: batches[0].segmentPrefix }, { count: 500, prefix: "A1" });
    const report = await peer.event("chat", (p) => p.runId === `decision-${item.id}`);
    assert.match(report.payload.message.content[0].text, new RegExp(`发码 500 个,批次 ${batches[0].batchId}`));
    const done = (await sim.call("GET", "/quorin/agent/approvals?status=approved", { token: admin })).json as any[];
    assert.equal(done[0].status, "executed");
    assert.equal((await sim.call("POST", `/quorin/agent/approvals/${item.id}/approve`, { token: admin })).status, 409);

    // A reject needs a reason; the conversation hears it.
    await ask(peer, "作废 AAAAAAAAAAAAAA");
    const [voidItem] = (await sim.call("GET", "/quorin/agent/approvals", { token: admin })).json as any[];
    assert.equal(
      (await sim.call("POST", `/quorin/agent/approvals/${voidItem.id}/reject`, { token: admin, body: {} })).status,
      400,
    );
    const rejected = await sim.call("POST", `/quorin/agent/approvals/${voidItem.id}/reject`, {
      token: admin,
      body: { reason: "码号不对" },
    });
    assert.equal(rejected.status, 204);
    assert.match(
      (await peer.event("chat", (p) => p.runId === `decision-${voidItem.id}`)).payload.message.content[0].text,
      /驳回,原因:码号不对/,
    );
    const list = (await sim.call("GET", "/quorin/agent/approvals?status=rejected", { token: admin })).json as any[];
    assert.equal(list[0].approvedBy !== undefined, true);
  });

  it("reports a write that fails when it runs as failed, not as done", async () => {
    const { sim, admin, connect, ask } = await setup();
    const peer = await connect(admin);
    await ask(peer, "作废 ZZZZZZZZZZZZZZ");
    const [item] = (await sim.call("GET", "/quorin/agent/approvals", { token: admin })).json as any[];
    const r = await sim.call("POST", `/quorin/agent/approvals/${item.id}/approve`, { token: admin });
    assert.equal(r.status, 422);
    assert.match(r.json.message, /执行失败/);
    const [failed] = (await sim.call("GET", "/quorin/agent/approvals?status=approved", { token: admin })).json as any[];
    assert.equal(failed.status, "failed");
    assert.ok(failed.error);
  });
});

describe("agent runtime package", () => {
  it("serves a package whose digest is the manifest's, and the switches break it on purpose", async () => {
    const { sim, admin } = await setup();
    const manifest = (await sim.call("GET", "/quorin/agent/runtime/manifest", { token: admin })).json;
    const bytes = async () =>
      Buffer.from(
        await (await sim.fetch(manifest.url, { headers: { Authorization: `Bearer ${admin}` } })).arrayBuffer(),
      );
    const pkg = await bytes();
    assert.equal(pkg.length, manifest.size);
    assert.equal(createHash("sha256").update(pkg).digest("hex"), manifest.sha256);
    assert.equal(pkg.subarray(257, 262).toString(), "ustar");
    await sim.call("POST", "/__sim/agent/runtime", { body: { corruptPackage: true, manifestMissing: true } });
    assert.notEqual(
      createHash("sha256")
        .update(await bytes())
        .digest("hex"),
      manifest.sha256,
    );
    const missing = await sim.call("GET", "/quorin/agent/runtime/manifest", { token: admin });
    assert.equal(missing.status, 404);
    assert.match(missing.json.message, /Not Found/);
    const viewer = (await sim.signIn("operator")).access_token;
    assert.equal((await sim.call("POST", "/quorin/agent/runtime/sessions", { token: viewer })).status, 403);
  });
});

describe("agent market and the conversation methods the space uses", () => {
  it("grants skills (or holds them pending), serves the package with its digest, and the runtime reports loaded skills", async () => {
    const { sim, admin, connect } = await setup();
    const call = (method: string, path: string, body?: unknown) => sim.call(method, path, { token: admin, body });
    const list = await call("GET", "/market/openclaw/store/skills?pageSize=48&category=%E6%8A%A5%E8%A1%A8");
    assert.deepEqual(
      list.json.items.map((s: any) => [s.slug, s.granted]),
      [["batch-daily-report", false]],
    );
    assert.equal((await call("POST", "/market/openclaw/store/skills/campaign-helper/install")).json.status, "pending");
    assert.equal((await call("GET", "/market/openclaw/store/skills/campaign-helper/manifest")).status, 403);
    assert.equal(
      (await call("POST", "/market/openclaw/store/skills/batch-daily-report/install")).json.status,
      "granted",
    );
    assert.equal((await call("GET", "/market/openclaw/store/skills/..")).status, 404);

    const manifest = (await call("GET", "/market/openclaw/store/skills/batch-daily-report/manifest")).json;
    const pkg = await sim.app.request(manifest.url, { headers: { Authorization: `Bearer ${admin}` } });
    const bytes = Buffer.from(await pkg.arrayBuffer());
    assert.equal(createHash("sha256").update(bytes).digest("hex"), manifest.sha256);
    await sim.call("POST", "/__sim/market", { body: { corruptSkillPackage: true } });
    const bad = await sim.app.request(manifest.url, { headers: { Authorization: `Bearer ${admin}` } });
    assert.notEqual(
      createHash("sha256")
        .update(Buffer.from(await bad.arrayBuffer()))
        .digest("hex"),
      manifest.sha256,
    );

    const peer = await connect(admin);
    const keys = async () => (await peer.call("skills.status")).payload.skills.map((s: any) => s.skillKey);
    assert.ok(!(await keys()).includes("batch-daily-report"));
    assert.equal((await call("POST", "/quorin/agent/runtime/skills/campaign-helper")).status, 403);
    assert.equal((await call("POST", "/quorin/agent/runtime/skills/batch-daily-report")).status, 200);
    assert.ok((await keys()).includes("batch-daily-report"));
    await call("POST", "/quorin/agent/runtime/skills/batch-daily-report/remove");
    assert.ok(!(await keys()).includes("batch-daily-report"));

    const agents = (await call("GET", "/market/openclaw/agents")).json;
    assert.equal(agents[0].installed, false);
    const added = await call("POST", "/market/openclaw/agents/install", { listingId: agents[0].id });
    assert.equal(added.json.agentId, "inventory");
    assert.equal((await call("GET", "/market/openclaw/agents")).json[0].installed, true);
    assert.deepEqual((await call("POST", "/market/openclaw/store/connectors/erp-sync/connect")).json, {
      skillSlug: "erp-sync-skill",
    });
    assert.deepEqual((await call("POST", "/market/openclaw/store/connectors/crm-bridge/connect")).json, {});
    peer.ws.close();
  });

  it("stops a long answer, keeps what was streamed, and persists edits", async () => {
    const { admin, connect, ask } = await setup();
    const peer = await connect(admin);
    const sessionKey = "agent:quorin-ops:main";
    const sent = await peer.call("chat.send", {
      sessionKey,
      message: "给我一个长回答",
      deliver: false,
      idempotencyKey: "long-1",
    });
    assert.equal(sent.ok, true);
    await peer.event("chat", (p) => p.runId === "long-1" && p.state === "delta");
    assert.deepEqual((await peer.call("chat.abort", { sessionKey })).payload, { aborted: true });
    await peer.event("chat", (p) => p.runId === "long-1" && p.state === "aborted");
    const history = (await peer.call("chat.history", { sessionKey })).payload.messages;
    const partial = history.find((m: any) => m.id === "m_long-1").content[0].text as string;
    assert.ok(partial.length > 0 && partial.length < 300, partial);

    assert.equal(await ask(peer, "复述:<img src=x onerror=alert(1)>"), "<img src=x onerror=alert(1)>");
    const edit = await peer.call("chat.edit-message-persist", {
      sessionKey,
      messageId: "u_long-1",
      newContent: "改过",
    });
    assert.equal(edit.ok, true);
    assert.equal((await peer.call("chat.edit-message", { sessionKey, messageId: "nope", newContent: "x" })).ok, false);
    assert.deepEqual((await peer.call("chat.message-edits.list", { sessionKey })).payload.edits, [
      { messageId: "u_long-1", content: "改过" },
    ]);

    // Scheduled jobs: a five-field schedule is required.
    assert.equal((await peer.call("cron.add", { name: "日报", schedule: "0 9 * *", message: "x" })).ok, false);
    const job = await peer.call("cron.add", { name: "日报", schedule: "0 9 * * *", message: "生成日报" });
    assert.equal(job.ok, true);
    assert.deepEqual(
      (await peer.call("cron.list")).payload.jobs.map((j: any) => [j.name, j.schedule]),
      [["日报", "0 9 * * *"]],
    );
    peer.ws.close();
  });
});

describe("gateway methods of the conversation space", () => {
  it("reports text commands, keeps session settings and counters, and refuses settings it does not know", async () => {
    const { admin, connect, ask } = await setup();
    const peer = await connect(admin);
    const key = "agent:quorin-ops:main";
    const commands = (await peer.call("commands.list", { agentId: "quorin-ops", includeArgs: true, scope: "text" }))
      .payload.commands;
    assert.ok(commands.some((c: any) => c.name === "summary" && c.category === "session"));
    await ask(peer, "复述:你好");
    for (const [patch, ok] of [
      [{ thinkingLevel: "high" }, true],
      [{ thinkingLevel: "extreme" }, false],
      [{ fastMode: true }, true],
      [{ fastMode: "yes" }, false],
      [{ verboseLevel: "full" }, true],
      [{ model: "sim-lite" }, true],
      [{ soulId: "calm" }, true],
    ] as const)
      assert.equal((await peer.call("sessions.patch", { key, ...patch })).ok, ok, JSON.stringify(patch));
    const s = (await peer.call("sessions.list")).payload.sessions.find((x: any) => x.key === key);
    assert.deepEqual(
      [s.thinkingLevel, s.fastMode, s.verboseLevel, s.model, s.soulId],
      ["high", true, "full", "sim-lite", "calm"],
    );
    assert.ok(s.totalTokens > 0 && s.totalTokens === s.inputTokens + s.outputTokens);
    peer.ws.close();
  });

  it("compacts into a checkpoint that can be branched from and restored", async () => {
    const { admin, connect, ask } = await setup();
    const peer = await connect(admin);
    const key = "agent:quorin-ops:direct:ck";
    await ask(peer, "复述:一", key);
    assert.equal((await peer.call("sessions.compact", { key })).payload.compacted, false);
    await ask(peer, "复述:二", key);
    await ask(peer, "复述:三", key);
    const compacted = (await peer.call("sessions.compact", { key })).payload;
    assert.equal(compacted.compacted, true);
    assert.ok(compacted.result.tokensBefore > compacted.result.tokensAfter);
    const history = async (k: string) =>
      (await peer.call("chat.history", { sessionKey: k })).payload.messages.map((m: any) => m.content[0].text);
    assert.deepEqual(await history(key), ["", "复述:三", "三"]);
    assert.equal((await peer.call("chat.history", { sessionKey: key })).payload.messages[0].role, "compaction");

    const [cp] = (await peer.call("sessions.compaction.list", { key })).payload.checkpoints;
    assert.equal(cp.messageCount, 6);
    const branch = (await peer.call("sessions.compaction.branch", { key, checkpointId: cp.id })).payload.key;
    assert.match(branch, /^agent:quorin-ops:direct:/);
    assert.equal((await history(branch)).length, 6);
    assert.equal((await history(key)).length, 3);
    assert.equal((await peer.call("sessions.compaction.restore", { key, checkpointId: cp.id })).ok, true);
    assert.equal((await history(key)).length, 6);
    assert.equal((await peer.call("sessions.compaction.restore", { key, checkpointId: "nope" })).ok, false);
    peer.ws.close();
  });

  it("takes feedback on answers, steers a run, and answers only with attachments it issued", async () => {
    const { sim, admin, connect, ask } = await setup();
    const peer = await connect(admin);
    const sessionKey = "agent:quorin-ops:main";
    await ask(peer, "复述:好的");
    const history = (await peer.call("chat.history", { sessionKey })).payload.messages;
    const runId = history.find((m: any) => m.role === "assistant").runId;
    const fb = { sessionKey, runId, rating: "down", comment: "太慢", categories: ["slow"] };
    assert.equal((await peer.call("chat.feedback", fb)).ok, true);
    assert.equal((await peer.call("chat.feedback", { ...fb, runId: "nope" })).ok, false);
    assert.equal((await peer.call("chat.feedback", { ...fb, rating: "meh" })).ok, false);
    assert.deepEqual((await peer.call("chat.feedback.list", { sessionKey })).payload.feedback, [
      { runId, rating: "down", comment: "太慢", categories: ["slow"] },
    ]);

    const steer = (await peer.call("sessions.steer", { key: sessionKey, message: "复述:改道" })).payload;
    const final = await peer.event("chat", (p) => p.runId === steer.runId && p.state === "final");
    assert.equal(final.payload.message.content[0].text, "改道");

    const content = Buffer.from("批次清单");
    const upload = await peer.call("attachments.upload", {
      filename: "list.txt",
      mime: "text/plain",
      size: content.length,
      base64: content.toString("base64"),
    });
    assert.equal(upload.ok, true);
    const bad = await peer.call("attachments.upload", { filename: "x.txt", mime: "text/plain", size: 99, base64: "" });
    assert.equal(bad.ok, false);
    const idempotencyKey = "with-file";
    await peer.call("chat.send", {
      sessionKey,
      message: "复述:看附件",
      deliver: false,
      idempotencyKey,
      attachments: [upload.payload.token],
    });
    const answer = await peer.event("chat", (p) => p.runId === idempotencyKey && p.state === "final");
    assert.equal(answer.payload.message.content[0].text, "看附件\n\n已收到附件:list.txt");
    const forged = await peer.call("chat.send", {
      sessionKey,
      message: "x",
      deliver: false,
      idempotencyKey: "forged",
      attachments: ["att-forged"],
    });
    assert.equal(forged.ok, false);

    // The platform's LLM endpoint titles a conversation (quoted, as models do).
    const titled = await sim.call("POST", "/platform/llm/openai/v1/chat/completions", {
      token: admin,
      body: { model: "sim-pro", messages: [{ role: "user", content: "用户:现在有多少批次?\n\n助手:共 3 个" }] },
    });
    assert.equal(titled.json.choices[0].message.content, "「现在有多少批次」");
    assert.equal(
      (await sim.call("POST", "/platform/llm/openai/v1/chat/completions", { body: { model: "m", messages: [] } }))
        .status,
      401,
    );
    peer.ws.close();
  });
});
