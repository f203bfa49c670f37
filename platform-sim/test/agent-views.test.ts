// The stand-in gateway's `agent` event stream and the methods behind the
// space's runtime views, over a real socket.
import assert from "node:assert/strict";
import { generateKeyPairSync, sign } from "node:crypto";
import type { AddressInfo } from "node:net";
import { after, describe, it } from "node:test";
import { serve } from "@hono/node-server";
import WebSocket from "ws";
import { attachGateway, deviceIdOf, GATEWAY_PATH, signatureInput } from "../src/families/agent/gateway.ts";
import { testSim } from "../src/testing.ts";

interface Frame {
  type: string;
  id?: string;
  ok?: boolean;
  payload?: any;
  error?: { message: string };
  event?: string;
}

async function connected() {
  const sim = testSim();
  const server = serve({ fetch: sim.app.fetch, hostname: "127.0.0.1", port: 0 });
  await new Promise((r) => server.once("listening", r));
  const detach = attachGateway(server as any, sim.ctx);
  after(() => {
    detach();
    server.close();
  });
  const jwt = (await sim.signIn()).access_token;
  const token = (await sim.call("POST", "/quorin/agent/runtime/sessions", { token: jwt })).json.token as string;
  const ws = new WebSocket(`ws://127.0.0.1:${(server.address() as AddressInfo).port}${GATEWAY_PATH}`);
  const frames: Frame[] = [];
  const waiters: Array<() => void> = [];
  ws.on("message", (d) => {
    frames.push(JSON.parse(d.toString()) as Frame);
    for (const w of waiters.splice(0)) w();
  });
  const next = async (test: (f: Frame) => boolean) => {
    for (;;) {
      const i = frames.findIndex(test);
      if (i >= 0) return frames.splice(i, 1)[0]!;
      await new Promise<void>((r) => waiters.push(r));
    }
  };
  let n = 0;
  const call = async (method: string, params: unknown = {}) => {
    const id = `c${++n}`;
    ws.send(JSON.stringify({ type: "req", id, method, params }));
    return next((f) => f.type === "res" && f.id === id);
  };
  const ok = async (method: string, params: unknown = {}) => {
    const r = await call(method, params);
    assert.equal(r.ok, true, `${method}: ${r.error?.message}`);
    return r.payload;
  };
  const challenge = (await next((f) => f.event === "connect.challenge")).payload;
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x!, "base64url");
  const scopes = ["operator.read", "operator.write"];
  const input = signatureInput({
    deviceId: deviceIdOf(raw),
    clientId: "openclaw-control-ui",
    clientMode: "ui",
    role: "operator",
    scopes,
    ts: challenge.ts,
    token,
    nonce: challenge.nonce,
  });
  await ok("connect", {
    client: { id: "openclaw-control-ui", mode: "ui" },
    role: "operator",
    scopes,
    auth: { token },
    jwt,
    device: {
      id: deviceIdOf(raw),
      publicKey: raw.toString("base64url"),
      signature: sign(null, Buffer.from(input), privateKey).toString("base64url"),
      signedAt: challenge.ts,
      nonce: challenge.nonce,
    },
  });
  /** The `agent` events of a run, up to its lifecycle end. */
  const runOf = async (runId: string) => {
    const out: any[] = [];
    for (;;) {
      const f = await next((x) => x.event === "agent" && x.payload.runId === runId);
      out.push(f.payload);
      if (f.payload.stream === "lifecycle" && f.payload.data.phase === "end") return out;
    }
  };
  return { sim, call, ok, runOf, next };
}

describe("agent event stream", () => {
  it("streams the tool a run used around its answer, and the history keeps the call and its result", async () => {
    const { ok, runOf } = await connected();
    const sessionKey = "agent:quorin-ops:main";
    await ok("chat.send", { sessionKey, message: "现在有多少批次?", idempotencyKey: "r1" });
    const events = await runOf("r1");
    assert.deepEqual(
      events.map((e) => `${e.stream}:${e.data.phase ?? ""}`),
      ["lifecycle:start", "tool:start", "tool:update", "tool:result", "lifecycle:end"],
    );
    const [start, , result] = events.slice(1);
    assert.equal(start.data.name, "quorin_query_batches");
    assert.equal(start.data.toolCallId, result.data.toolCallId);
    assert.equal(result.data.isError, false);
    assert.match(result.data.result.content[0].text, /"batches": \d+/);

    const history = await ok("chat.history", { sessionKey, limit: 200 });
    const answer = history.messages.find((m: any) => m.runId === "r1" && m.role === "assistant");
    assert.deepEqual(
      answer.content.map((b: any) => b.type),
      ["toolcall", "toolresult", "text"],
    );
    assert.equal(answer.content[0].id, start.data.toolCallId);
  });

  it("reports a failed tool call as an error result, and the phrases that ask for the banner streams", async () => {
    const { ok, runOf } = await connected();
    const sessionKey = "agent:quorin-ops:main";
    await ok("chat.send", { sessionKey, message: "查码 ZZZZZZZZZZZZZZ", idempotencyKey: "bad" });
    const failed = (await runOf("bad")).find((e) => e.stream === "tool" && e.data.phase === "result");
    assert.equal(failed.data.isError, true);
    await ok("chat.send", { sessionKey, message: "压缩上下文并换备用模型", idempotencyKey: "cf" });
    const streams = (await runOf("cf")).map((e) => `${e.stream}:${e.data.phase ?? ""}`);
    assert.deepEqual(streams.slice(1, 4), ["compaction:start", "compaction:end", "fallback:"]);
  });
});

describe("runtime views", () => {
  it("updates, runs and lists the runs of a job; refuses bad patches and unknown jobs", async () => {
    const { ok, call } = await connected();
    const job = await ok("cron.add", { name: "日报", schedule: "0 9 * * *", message: "现在有多少批次?" });
    const updated = await ok("cron.update", { id: job.id, patch: { schedule: "30 8 * * 1", enabled: false } });
    assert.deepEqual([updated.schedule, updated.enabled, updated.name], ["30 8 * * 1", false, "日报"]);
    for (const [params, refusal] of [
      [{ id: job.id, patch: { schedule: "daily" } }, /five-field/],
      [{ id: job.id, patch: { name: " " } }, /name and message/],
      [{ id: "nope", patch: { name: "x" } }, /job not found/],
    ] as const) {
      const r = await call("cron.update", params);
      assert.equal(r.ok, false);
      assert.match(r.error!.message, refusal);
    }
    const run = await ok("cron.run", { id: job.id });
    assert.match(run.summary, /当前共有 \d+ 个批次/);
    await ok("cron.run", { id: job.id });
    const { runs } = await ok("cron.runs", { id: job.id });
    assert.equal(runs.length, 2);
    assert.equal(runs[0].id > run.id || runs[0].startedAt >= run.startedAt, true);
    await ok("cron.remove", { id: job.id });
    assert.equal((await call("cron.run", { id: job.id })).ok, false);
  });

  it("lists and decides command approvals; lists the member's platform writes still pending", async () => {
    const { ok, call, sim } = await connected();
    const filed = await sim.call("POST", "/__sim/agent/exec-approval", { body: { command: "ls -la /tmp" } });
    assert.equal(filed.status, 200, JSON.stringify(filed.json));
    const { approvals } = await ok("exec-approval.pending");
    assert.deepEqual(
      approvals.map((a: any) => a.command),
      ["ls -la /tmp"],
    );
    assert.equal((await call("exec-approval.resolve", { id: approvals[0].id, decision: "maybe" })).ok, false);
    await ok("exec-approval.resolve", { id: approvals[0].id, decision: "deny" });
    assert.deepEqual((await ok("exec-approval.pending")).approvals, []);

    await ok("chat.send", { sessionKey: "agent:quorin-ops:main", message: "在号段 A1 发码 5 个", idempotencyKey: "w" });
    const plugin = await ok("plugin-approval.pending");
    assert.deepEqual(
      plugin.approvals.map((a: any) => [a.tool, a.args]),
      [["quorin_issue_codes", { count: 5, prefix: "A1" }]],
    );
  });

  it("writes the configuration only over the version it was read from and only when the schema allows it", async () => {
    const { ok, call, next } = await connected();
    const { schema } = await ok("config.schema");
    assert.equal(schema.properties.agent.properties.thinkingDefault.enum.length, 3);
    const read = await ok("config.get");
    const config = structuredClone(read.config);
    config.agent.timeoutSeconds = 900;
    const refusals: Array<[unknown, RegExp]> = [
      [{ ...config, agent: { ...config.agent, thinkingDefault: "max" } }, /one of/],
      [{ ...config, agent: { ...config.agent, timeoutSeconds: 5 } }, /at least 30/],
      [{ ...config, extra: {} }, /unknown section/],
      [{ ...config, ui: { ...config.ui, showToolCalls: "yes" } }, /true or false/],
    ];
    for (const [bad, refusal] of refusals) {
      const r = await call("config.set", { config: bad, baseHash: read.hash });
      assert.match(r.error?.message ?? "accepted", refusal);
    }
    const saved = await ok("config.set", { config, baseHash: read.hash });
    await next((f) => f.event === "config-changed");
    assert.equal((await ok("config.get")).config.agent.timeoutSeconds, 900);
    // A form read before that change cannot write over it.
    const stale = await call("config.set", { config: read.config, baseHash: read.hash });
    assert.match(stale.error!.message, /changed since it was read/);
    assert.notEqual(saved.hash, read.hash);
  });

  it("counts usage per conversation, over days and per answer, from the stored messages", async () => {
    const { ok, sim } = await connected();
    await sim.call("POST", "/__sim/agent/conversation", { body: { sessionKey: "agent:quorin-ops:long", count: 10 } });
    const usage = await ok("sessions.usage");
    const long = usage.sessions.find((s: any) => s.key === "agent:quorin-ops:long");
    assert.equal(long.messageCount, 10);
    const logs = await ok("sessions.usage.logs", { key: "agent:quorin-ops:long" });
    assert.equal(logs.total, 5);
    assert.equal(
      logs.logs.reduce((n: number, l: any) => n + l.totalTokens, 0),
      long.tokens,
    );
    const series = await ok("sessions.usage.timeseries", { days: 3 });
    assert.equal(series.points.length, 3);
    assert.equal(
      series.points.reduce((n: number, p: any) => n + p.tokens, 0),
      usage.totals.tokens,
    );
    const check = await ok("usage.audit-cross-check");
    assert.equal(check.gatewayTokens, usage.totals.tokens);
  });
});

describe("sidebar panels and side results", () => {
  it("keeps an agent's workspace files per agent, filters by root and refuses paths leaving the workspace", async () => {
    const { ok, call } = await connected();
    const agentId = "quorin-ops";
    const all = await ok("agents.files.list", { agentId });
    assert.deepEqual(
      all.files.map((f: any) => f.path),
      ["AGENTS.md", "memory/notes.md", "SOUL.md"],
    );
    const under = await ok("agents.files.list", { agentId, root: "memory" });
    assert.deepEqual(
      under.files.map((f: any) => f.path),
      ["memory/notes.md"],
    );
    await ok("agents.files.set", { agentId, path: "memory/new.md", content: "新的" });
    assert.equal((await ok("agents.files.get", { agentId, path: "memory/new.md" })).content, "新的");
    // Another agent's workspace is its own.
    const other = await ok("agents.files.list", { agentId: "other" });
    assert.equal(
      other.files.some((f: any) => f.path === "memory/new.md"),
      false,
    );
    for (const path of ["../x", "/etc/passwd", "a/../../b", "a//b", ".", "a\\b", ""]) {
      const r = await call("agents.files.set", { agentId, path, content: "x" });
      assert.equal(r.ok, false, path);
      assert.match(r.error!.message, /invalid path/);
    }
    assert.equal((await call("agents.files.list", { agentId, root: ".." })).ok, false);
    assert.match((await call("agents.files.get", { agentId, path: "missing.md" })).error!.message, /not found/);
  });

  it("searches the runtime's skills without the blocked ones, and reports a side result beside a run", async () => {
    const { ok, next } = await connected();
    const hits = await ok("skills.search", { query: "审" });
    assert.deepEqual(
      hits.results.map((h: any) => h.skillKey),
      ["quorin-writes"],
    );
    assert.equal((await ok("skills.search", { query: "" })).results.length, 2);

    const sessionKey = "agent:quorin-ops:main";
    await ok("chat.send", { sessionKey, message: "旁路: 批次 B1", idempotencyKey: "side1" });
    const side = await next((f) => f.event === "chat.side_result");
    assert.deepEqual(side.payload, {
      sessionKey,
      toolName: "quorin_side_lookup",
      result: "旁路结果: 批次 B1",
      error: null,
    });
    await ok("chat.send", { sessionKey, message: "旁路: 要失败", idempotencyKey: "side2" });
    assert.equal((await next((f) => f.event === "chat.side_result")).payload.error, "旁路查询失败");
  });
});
