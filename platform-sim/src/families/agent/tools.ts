// The tools the stand-in agent may call. Read tools answer at once from the
// enterprise's own data; write tools never run when the agent asks for them:
// they become approval items, and run only when a person approves, with the
// approver's rights (the approver must also hold the tool's own scope).
import type { RegisteredTool } from "../../../../contract/agent.ts";
import type { SimContext } from "../../context.ts";
import { codePlatform } from "../code-platform/store.ts";
import { canonicalToken, isSegmentPrefix, MAX_BATCH_COUNT, StoreError } from "../codes/store.ts";
import { SCOPES as CODE_SCOPES } from "../codes/routes.ts";

export const TOOLS: readonly RegisteredTool[] = [
  { name: "quorin_query_batches", description: "查询批次数量与码总量", scope: CODE_SCOPES.read, write: false },
  { name: "quorin_query_scans", description: "统计最近若干天的扫码次数", scope: CODE_SCOPES.read, write: false },
  { name: "quorin_query_code", description: "查询单个码的状态、批次与扫码次数", scope: CODE_SCOPES.read, write: false },
  {
    name: "quorin_issue_codes",
    description: "在指定号段发放一批新码(需人工审批后执行)",
    scope: CODE_SCOPES.create,
    write: true,
  },
  { name: "quorin_void_code", description: "作废单个码(需人工审批后执行)", scope: CODE_SCOPES.manage, write: true },
];

export const WRITE_TOOLS = new Set(TOOLS.filter((t) => t.write).map((t) => t.name));

/** Who runs a tool: the enterprise and the scopes of the person it runs for. */
export interface Caller {
  orgId: string;
  userId: string;
  scopes: ReadonlySet<string>;
}

export class ToolError extends Error {}

function need(caller: Caller, tool: string): void {
  const scope = TOOLS.find((t) => t.name === tool)?.scope;
  if (!scope) throw new ToolError(`未知工具 ${tool}`);
  if (!caller.scopes.has(scope)) throw new ToolError(`权限不足: ${tool} 需要 ${scope}`);
}

export interface BatchSummary {
  batches: number;
  codes: number;
}

export function queryBatches(ctx: SimContext, caller: Caller): BatchSummary {
  need(caller, "quorin_query_batches");
  const batches = codePlatform.of(ctx, caller.orgId).codes.listBatches();
  return { batches: batches.length, codes: batches.reduce((n, b) => n + b.count, 0) };
}

export function queryScans(ctx: SimContext, caller: Caller, days: number): { days: number; scans: number } {
  need(caller, "quorin_query_scans");
  const since = ctx.now() - days * 24 * 3600_000;
  let scans = 0;
  for (const c of codePlatform.of(ctx, caller.orgId).codes.scannedCodes())
    for (const s of c.scans) if (s.ts >= since) scans++;
  return { days, scans };
}

export function queryCode(ctx: SimContext, caller: Caller, token: string) {
  need(caller, "quorin_query_code");
  const { codes } = codePlatform.of(ctx, caller.orgId);
  const t = canonicalToken(token);
  if (!codes.hasCode(t)) throw new ToolError(`码 ${t} 不存在`);
  const code = codes.getCode(t);
  return { token: t, status: code.status, batchId: code.batchId, scans: codes.scans(t).length };
}

/** Checks a write's arguments before it is queued, so the queue holds only runnable items. */
export function validateWrite(tool: string, args: Record<string, unknown>): string | null {
  if (tool === "quorin_issue_codes") {
    const count = args.count;
    if (typeof count !== "number" || !Number.isInteger(count) || count < 1 || count > MAX_BATCH_COUNT)
      return `数量需为 1 到 ${MAX_BATCH_COUNT} 之间的整数`;
    if (typeof args.prefix !== "string" || !isSegmentPrefix(args.prefix)) return "号段需恰好 2 位大写字母或数字";
    return null;
  }
  if (tool === "quorin_void_code") return typeof args.token === "string" && args.token ? null : "缺少码";
  return `未知写工具 ${tool}`;
}

/** Runs an approved write for the approver; gives the tool's answer or throws a ToolError. */
export function runWrite(
  ctx: SimContext,
  caller: Caller,
  approvalId: string,
  tool: string,
  args: Record<string, unknown>,
): Record<string, unknown> {
  need(caller, tool);
  const { codes } = codePlatform.of(ctx, caller.orgId);
  try {
    if (tool === "quorin_issue_codes") {
      const { batch } = codes.issue({
        // The approval id makes a repeated run replay the first batch.
        idempotencyKey: `agent-approval:${approvalId}`,
        segmentPrefix: String(args.prefix),
        count: Number(args.count),
        label: "AI 助手发码",
      });
      return { batchId: batch.batchId, count: batch.count, prefix: batch.segmentPrefix };
    }
    if (tool === "quorin_void_code") {
      const reason = typeof args.reason === "string" ? args.reason : "AI 助手发起,人工审批";
      const code = codes.void(canonicalToken(String(args.token)), reason);
      return { token: code.token, status: code.status };
    }
  } catch (e) {
    if (e instanceof StoreError) throw new ToolError(e.message);
    throw e;
  }
  throw new ToolError(`未知写工具 ${tool}`);
}
