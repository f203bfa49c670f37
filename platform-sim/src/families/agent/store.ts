// The assistant's state of each enterprise: the approval queue of writes the
// agent proposed, and the conversations members hold with the stand-in agent
// (per member, keyed by session key). An approval remembers which member's
// conversation asked for it, so the agent can report the outcome there.
import type { ApprovalItem, ApprovalStatus } from "../../../../contract/agent.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import type { StoredToolUse } from "./gateway-agent.ts";
import { seedAgent } from "./seed.ts";

export interface ApprovalRecord extends ApprovalItem {
  status: ApprovalStatus;
  createdAt: number;
  decidedAt?: number;
  /** Member (user id) whose conversation proposed the write, and the conversation. */
  origin?: { userId: string; sessionKey: string };
}

export interface ChatEntry {
  id: string;
  /** "compaction": where older messages were folded into a checkpoint. */
  role: "user" | "assistant" | "compaction";
  text: string;
  ts: number;
  runId?: string;
  /** Tool calls the answer made (assistant entries). */
  tools?: StoredToolUse[];
}

export interface Conversation {
  key: string;
  label?: string;
  messages: ChatEntry[];
  updatedAt: number;
  /** Edited message texts by message id. */
  edits?: Map<string, string>;
}

export interface AgentState {
  approvals: ApprovalRecord[];
  /** userId → session key → conversation. */
  conversations: Map<string, Map<string, Conversation>>;
}

export const agentState = enterpriseState<AgentState>("agent", {
  empty: () => ({ approvals: [], conversations: new Map() }),
  seed: (s) => seedAgent(s),
});

export function conversationsOf(ctx: SimContext, orgId: string, userId: string): Map<string, Conversation> {
  const state = agentState.of(ctx, orgId);
  let mine = state.conversations.get(userId);
  if (!mine) state.conversations.set(userId, (mine = new Map()));
  return mine;
}

export function conversation(ctx: SimContext, orgId: string, userId: string, key: string): Conversation {
  const mine = conversationsOf(ctx, orgId, userId);
  let conv = mine.get(key);
  if (!conv) mine.set(key, (conv = { key, messages: [], updatedAt: ctx.now() }));
  return conv;
}

/** The wire form (the origin stays inside the simulator). */
export function publicApproval(a: ApprovalRecord): ApprovalItem {
  const { origin: _origin, ...rest } = a;
  return rest;
}

/** Which stored statuses a list filter covers. */
export function matchesFilter(status: ApprovalStatus, filter: string): boolean {
  if (filter === "approved") return status === "executed" || status === "failed";
  return status === filter;
}
