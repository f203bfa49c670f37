// Operations assistant: the approval queue of AI-proposed writes, the tool
// registry, and the agent runtime's package and gateway tokens.
//
//   GET  /quorin/agent/tools                       registered tools
//   GET  /quorin/agent/approvals?status=           pending | approved | rejected (default pending)
//   POST /quorin/agent/approvals/{id}/approve      runs the tool as the approver; 204, or the tool's refusal
//   POST /quorin/agent/approvals/{id}/reject       { reason } required; 204
//   GET  /quorin/agent/runtime/manifest            { version, url, sha256, size }
//   GET  /quorin/agent/runtime/package/{version}   the package (ustar)
//   POST /quorin/agent/runtime/sessions            a gateway token for the caller { token, expiresAt }
//
// Deciding needs quorin:agent:approve; a member with only quorin:agent:act
// reads the queue. The gateway itself (WebSocket) is in gateway.ts.
import type { Context } from "hono";
import type { RuntimeSession } from "../../../../contract/agent.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, readJsonObject, str } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { fileApproval, reportDecision } from "./assistant.ts";
import { broadcastConfigChanged } from "./gateway.ts";
import { issueGatewayToken } from "./gateway-token.ts";
import { runtimeManifest, runtimePackage, runtimeSwitches, RUNTIME_VERSION } from "./runtime.ts";
import { addExecApproval } from "./gateway-views.ts";
import { agentState, conversation, matchesFilter, publicApproval, type ApprovalRecord } from "./store.ts";
import { runWrite, ToolError, TOOLS } from "./tools.ts";

export const AGENT_SCOPES = { act: "quorin:agent:act", approve: "quorin:agent:approve" } as const;

const FILTERS = ["pending", "approved", "rejected"] as const;

export function register(api: SimApp, ctx: SimContext): void {
  agentState.register(ctx);
  const approvals = (c: Context) => agentState.of(ctx, authOf(c).orgId).approvals;
  const pendingItem = (c: Context): ApprovalRecord => {
    const item = approvals(c).find((a) => a.id === c.req.param("id"));
    if (!item) fail(404, "审批项不存在");
    if (item.status !== "pending") fail(409, `该审批项已处理(${item.status})`);
    return item;
  };

  api.get("/quorin/agent/tools", (c) => c.json(TOOLS));

  api.get("/quorin/agent/approvals", (c) => {
    const status = c.req.query("status") || "pending";
    if (!(FILTERS as readonly string[]).includes(status)) fail(400, `status 只能是 ${FILTERS.join(" / ")}`);
    return c.json(
      approvals(c)
        .filter((a) => matchesFilter(a.status, status))
        .sort((a, b) => b.createdAt - a.createdAt)
        .map(publicApproval),
    );
  });

  api.post("/quorin/agent/approvals/:id/approve", requireScope(AGENT_SCOPES.approve), (c) => {
    const item = pendingItem(c);
    const auth = authOf(c);
    item.approvedBy = auth.claims.name || auth.userId;
    item.decidedAt = ctx.now();
    try {
      item.result = runWrite(ctx, auth, item.id, item.tool, item.args);
      item.status = "executed";
    } catch (e) {
      if (!(e instanceof ToolError)) throw e;
      // Approved but not done: the item says so, and so does the answer.
      item.status = "failed";
      item.error = e.message;
    }
    reportDecision(ctx, auth.orgId, item);
    if (item.status === "failed") fail(422, `执行失败:${item.error}`);
    return c.body(null, 204);
  });

  api.post("/quorin/agent/approvals/:id/reject", requireScope(AGENT_SCOPES.approve), async (c) => {
    const body = await readJsonObject(c);
    const reason = str(body, "reason", { max: 500 })?.trim();
    if (!reason) fail(400, "驳回需填写原因");
    const item = pendingItem(c);
    const auth = authOf(c);
    item.status = "rejected";
    item.reason = reason;
    item.approvedBy = auth.claims.name || auth.userId;
    item.decidedAt = ctx.now();
    reportDecision(ctx, auth.orgId, item);
    return c.body(null, 204);
  });

  api.get("/quorin/agent/runtime/manifest", (c) => {
    if (runtimeSwitches(ctx).manifestMissing) fail(404, "Not Found: 未发布 openclaw runtime 版本");
    return c.json(runtimeManifest());
  });

  api.get("/quorin/agent/runtime/package/:version", (c) => {
    if (c.req.param("version") !== RUNTIME_VERSION) fail(404, "Not Found: 无此版本");
    let bytes = runtimePackage();
    if (runtimeSwitches(ctx).corruptPackage) {
      bytes = Buffer.from(bytes);
      bytes[600] = (bytes[600]! + 1) % 256;
    }
    return c.body(new Uint8Array(bytes), 200, { "Content-Type": "application/x-tar" });
  });

  // Asking for a gateway token is what "starting the runtime for this user" means here.
  api.post("/quorin/agent/runtime/sessions", requireScope(AGENT_SCOPES.act), (c) => {
    const auth = authOf(c);
    return c.json(issueGatewayToken(ctx, auth) satisfies RuntimeSession);
  });
}

/** Test switches: POST /__sim/agent/runtime { manifestMissing?, corruptPackage?, rejectHandshake?, withholdChallenge? }. */
export function registerSim(sim: SimApp, ctx: SimContext): void {
  sim.post("/agent/runtime", async (c) => {
    const body = await readJsonObject(c);
    const s = runtimeSwitches(ctx);
    for (const key of ["manifestMissing", "corruptPackage", "rejectHandshake", "withholdChallenge"] as const) {
      const v = bool(body, key);
      if (v !== undefined) s[key] = v;
    }
    return c.json(s);
  });
  // Files a write as the agent would for a member (default: the demo administrator).
  sim.post("/agent/propose", async (c) => {
    const body = await readJsonObject(c);
    const userId = str(body, "userId") ?? SEED_IDS.admin;
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const tool = str(body, "tool", { required: true });
    const args = body.args && typeof body.args === "object" ? (body.args as Record<string, unknown>) : {};
    const scopes = new Set(ctx.store.membership(userId, orgId)?.scopes ?? []);
    const reply = fileApproval(
      ctx,
      { orgId, userId, scopes },
      str(body, "sessionKey") ?? "agent:quorin-ops:main",
      tool,
      args,
    );
    if (!reply.approval) fail(400, reply.text);
    return c.json(publicApproval(reply.approval));
  });
  // Pushes `config-changed` to a member's gateway sockets (default: the demo administrator).
  sim.post("/agent/config-changed", async (c) => {
    const body = await readJsonObject(c);
    const userId = str(body, "userId") ?? SEED_IDS.admin;
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const scope = str(body, "scope") ?? "agents";
    return c.json({ delivered: broadcastConfigChanged(ctx, userId, orgId, scope) });
  });
  // A command run the agent asks the member to allow (default: the demo administrator).
  sim.post("/agent/exec-approval", async (c) => {
    const body = await readJsonObject(c);
    const userId = str(body, "userId") ?? SEED_IDS.admin;
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    return c.json(addExecApproval(ctx, orgId, userId, { command: str(body, "command", { required: true }) }));
  });
  // A long stored conversation (benchmarks): `count` alternating questions and answers.
  sim.post("/agent/conversation", async (c) => {
    const body = await readJsonObject(c);
    const userId = str(body, "userId") ?? SEED_IDS.admin;
    const orgId = str(body, "orgId") ?? SEED_IDS.demoOrg;
    const key = str(body, "sessionKey", { required: true });
    const count = typeof body.count === "number" ? Math.min(100_000, Math.max(0, Math.floor(body.count))) : 0;
    const conv = conversation(ctx, orgId, userId, key);
    const t0 = ctx.now() - count * 1000;
    conv.messages = Array.from({ length: count }, (_, i) => ({
      id: `seed_${i}`,
      role: i % 2 === 0 ? ("user" as const) : ("assistant" as const),
      text:
        i % 2 === 0
          ? `第 ${i / 2 + 1} 个问题:批次 B${i} 有多少码?`
          : `批次 B${i - 1} 共有 **${i * 10}** 个码,其中 \`${i}\` 个已激活。`,
      ts: t0 + i * 1000,
      runId: `seedrun_${i}`,
    }));
    conv.updatedAt = ctx.now();
    return c.json({ sessionKey: key, count });
  });
}
