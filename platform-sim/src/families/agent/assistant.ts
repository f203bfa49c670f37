// The stand-in agent: a few rules over the member's message. Read questions
// are answered from the enterprise's own data through the read tools; a write
// is filed as an approval item and the agent says so. When a person decides
// the item, `reportDecision` tells the conversation that asked for it.
import type { SimContext } from "../../context.ts";
import { EventBus } from "../../events.ts";
import type { Store } from "../../state.ts";
import { agentState, conversation, type ApprovalRecord } from "./store.ts";
import { queryBatches, queryCode, queryScans, ToolError, validateWrite, type Caller } from "./tools.ts";

export const AGENTS = [{ id: "quorin-ops", name: "运营助手", description: "查询码平台数据,发起需审批的写操作" }];

export const MODELS = [
  { id: "sim-lite", displayName: "Sim Lite", provider: "platform-sim", defaultForRoles: ["viewer"] },
  { id: "sim-pro", displayName: "Sim Pro", provider: "platform-sim", defaultForRoles: ["owner", "enterprise_admin"] },
];

const TOKEN_RE = /\b([0-9A-Za-z]{14})\b/;

/** What the agent answers, and the approval it filed (when the message asked for a write). */
export interface Reply {
  text: string;
  approval?: ApprovalRecord;
  /** The tool the agent called for the answer (streamed as `agent` tool events). */
  tool?: ToolUse;
}

/** One tool call of a run: its arguments and what it returned (or the failure). */
export interface ToolUse {
  name: string;
  args: Record<string, unknown>;
  result: unknown;
  isError?: boolean;
}

/** Files a write as a pending approval item of the caller's conversation. */
export function fileApproval(
  ctx: SimContext,
  caller: Caller,
  sessionKey: string,
  tool: string,
  args: Record<string, unknown>,
): Reply {
  const problem = validateWrite(tool, args);
  if (problem) return { text: `无法发起该操作:${problem}` };
  if (!caller.scopes.has("quorin:agent:act")) return { text: "你没有使用 AI 助手发起写操作的权限(quorin:agent:act)。" };
  const item: ApprovalRecord = {
    id: ctx.store.nextId("apr"),
    tool,
    args,
    status: "pending",
    requestedBy: `AI 助手(${caller.userId})`,
    createdAt: ctx.now(),
    origin: { userId: caller.userId, sessionKey },
  };
  agentState.of(ctx, caller.orgId).approvals.push(item);
  return {
    text: `该操作需要人工审批,已提交到审批队列(${item.id})。管理员批准后我会执行并在这里汇报结果。`,
    approval: item,
    tool: { name: tool, args, result: { approvalId: item.id, status: "pending" } },
  };
}

/** Answers one message of a member. */
export function answer(ctx: SimContext, caller: Caller, sessionKey: string, message: string): Reply {
  const text = message.trim();
  // The read tool in use, for the tool events of a failed call.
  let using: Omit<ToolUse, "result"> | null = null;
  try {
    if (/发码|发放|issue/i.test(text)) {
      // "在号段 A1 发码 500 个" and "issue 500 codes in segment A1" alike.
      const segment = /(?:号段|segment)\s*([0-9A-Za-z]{2})(?![0-9A-Za-z])/i.exec(text);
      const rest = segment ? text.replace(segment[0], " ") : text;
      const count = /\d+/.exec(rest);
      if (segment && count) {
        return fileApproval(ctx, caller, sessionKey, "quorin_issue_codes", {
          count: Number(count[0]),
          prefix: segment[1]!.toUpperCase(),
        });
      }
      return { text: "发码需要说明号段和数量,例如“在号段 A1 发码 500 个”。" };
    }
    const voidMatch = /(?:作废|void)/i.test(text) ? TOKEN_RE.exec(text) : null;
    if (voidMatch) {
      return fileApproval(ctx, caller, sessionKey, "quorin_void_code", { token: voidMatch[1]!.toUpperCase() });
    }
    if (/批次|batch/i.test(text)) {
      using = { name: "quorin_query_batches", args: {} };
      const result = queryBatches(ctx, caller);
      return {
        text: `当前共有 ${result.batches} 个批次,合计 ${result.codes.toLocaleString("en-US")} 个码。`,
        tool: { ...using, result },
      };
    }
    if (/扫码|扫描|scan/i.test(text)) {
      const days = Math.min(365, Math.max(1, Number(/(\d+)\s*(?:天|日|days?)/i.exec(text)?.[1] ?? 7)));
      using = { name: "quorin_query_scans", args: { days } };
      const result = queryScans(ctx, caller, days);
      return { text: `近 ${days} 天共扫码 ${result.scans.toLocaleString("en-US")} 次。`, tool: { ...using, result } };
    }
    const token = TOKEN_RE.exec(text);
    if (token) {
      using = { name: "quorin_query_code", args: { token: token[1]! } };
      const code = queryCode(ctx, caller, token[1]!);
      return {
        text: `码 ${code.token} 的状态是 ${code.status},属于批次 ${code.batchId},共扫码 ${code.scans} 次。`,
        tool: { ...using, result: code },
      };
    }
  } catch (e) {
    if (e instanceof ToolError)
      return {
        text: `查询失败:${e.message}`,
        ...(using ? { tool: { ...using, result: { error: e.message }, isError: true } } : {}),
      };
    throw e;
  }
  return {
    text: "我可以回答:批次与码量(“有多少批次”)、最近扫码(“近 7 天扫码多少次”)、单个码的状态(发送 14 位码),或发起需审批的写操作(“在号段 A1 发码 500 个”)。",
  };
}

// One hub per store: the gateway's sockets of a member listen here for the
// agent's later reports (an approval decided while the member is connected).
const hubs = new WeakMap<Store, EventBus>();
export function agentHub(ctx: SimContext): EventBus {
  let hub = hubs.get(ctx.store);
  if (!hub) hubs.set(ctx.store, (hub = new EventBus()));
  return hub;
}

/** A message the agent adds to a conversation on its own (outside a member's run). */
export interface AgentNote {
  sessionKey: string;
  runId: string;
  text: string;
}

/** Tells the conversation that proposed an item what became of it. */
export function reportDecision(ctx: SimContext, orgId: string, item: ApprovalRecord): void {
  if (!item.origin) return;
  const { userId, sessionKey } = item.origin;
  let text: string;
  if (item.status === "executed") {
    const r = (item.result ?? {}) as Record<string, unknown>;
    text =
      item.tool === "quorin_issue_codes"
        ? `审批 ${item.id} 已通过并执行:在号段 ${String(r.prefix)} 发码 ${String(r.count)} 个,批次 ${String(r.batchId)}。`
        : `审批 ${item.id} 已通过并执行:码 ${String(r.token)} 已作废。`;
  } else if (item.status === "failed") {
    text = `审批 ${item.id} 已批准,但执行失败:${item.error ?? "未知错误"}`;
  } else {
    text = `审批 ${item.id} 被驳回${item.reason ? `,原因:${item.reason}` : ""}。`;
  }
  const runId = `decision-${item.id}`;
  const conv = conversation(ctx, orgId, userId, sessionKey);
  conv.messages.push({ id: `m_${runId}`, role: "assistant", text, ts: ctx.now(), runId });
  conv.updatedAt = ctx.now();
  agentHub(ctx).publish(userId, orgId, { kind: "note", payload: { sessionKey, runId, text } satisfies AgentNote });
}
