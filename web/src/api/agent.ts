// The operations assistant's platform client: the approval queue and the
// tool registry. A policy on the request core (same bearer and
// X-Enterprise-Id headers as every call): a refusal is shown as the
// platform's own message, since the approval banner is read by people.
import { queryOptions } from "@tanstack/react-query";
import {
  approvalList,
  toolList,
  type ApprovalFilter,
  type ApprovalItem,
  type RegisteredTool,
} from "@contract/agent.ts";
import type { Shape } from "@contract/shape.ts";
import { send, type ErrorPolicy } from "./core";
import { path, QuorinShapeError } from "./endpoint";
import { familyKeys } from "./query";

export type { ApprovalFilter, ApprovalItem, RegisteredTool };

/** A refusal of the agent endpoints; `message` is the platform's text. */
export class AgentApiError extends Error {
  readonly status: number;
  constructor(status: number, message: string) {
    super(message);
    this.name = "AgentApiError";
    this.status = status;
  }
}

/** The platform's `{ message }` when it sent one, else the status and the start of the body. */
export function agentErrorText(status: number, text: string): string {
  try {
    const body: unknown = JSON.parse(text);
    if (body && typeof body === "object" && typeof (body as { message?: unknown }).message === "string")
      return (body as { message: string }).message;
  } catch {
    // Not JSON: fall through to the raw form.
  }
  return text ? `agent API ${status}: ${text.slice(0, 200)}` : `agent API ${status}`;
}

export const agentPolicy: ErrorPolicy = {
  failed: ({ status, text }) => new AgentApiError(status, agentErrorText(status, text)),
  wrongShape: ({ status, path: p, detail }) => new QuorinShapeError(status, p, detail),
};

/** GET /quorin/agent/tools */
export const listAgentTools = (signal?: AbortSignal) =>
  send("/quorin/agent/tools", { signal, shape: toolList, policy: agentPolicy });

/** GET /quorin/agent/approvals?status= */
export const listApprovals = (status: ApprovalFilter, signal?: AbortSignal) =>
  send(`/quorin/agent/approvals?${new URLSearchParams({ status }).toString()}`, {
    signal,
    shape: approvalList,
    policy: agentPolicy,
  });

/** POST /quorin/agent/approvals/{id}/approve: runs the write; no answer body. */
export const approveApproval = (id: string) =>
  send<void>(path`/quorin/agent/approvals/${id}/approve`, {
    method: "POST",
    body: {},
    read: "none",
    policy: agentPolicy,
  });

/** POST /quorin/agent/approvals/{id}/reject with { reason } when given, else {}. */
export const rejectApproval = (id: string, reason?: string) =>
  send<void>(path`/quorin/agent/approvals/${id}/reject`, {
    method: "POST",
    body: reason?.trim() ? { reason: reason.trim() } : {},
    read: "none",
    policy: agentPolicy,
  });

export const agentKeys = {
  ...familyKeys("agent"),
  tools: () => ["agent", "tools"] as const,
  approvals: (status: ApprovalFilter) => ["agent", "approvals", status] as const,
};

export const agentQueries = {
  // The registry does not change while the page is open: loaded once.
  tools: () =>
    queryOptions({ queryKey: agentKeys.tools(), queryFn: ({ signal }) => listAgentTools(signal), staleTime: Infinity }),
  approvals: (status: ApprovalFilter) =>
    queryOptions({ queryKey: agentKeys.approvals(status), queryFn: ({ signal }) => listApprovals(status, signal) }),
};

/** The market's refusal text: "GET {path} → {status}". */
export class MarketError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "MarketError";
  }
}

const marketPolicy = (method: string, p: string): ErrorPolicy => ({
  failed: ({ status }) => new MarketError(`${method} ${p} → ${status}`),
  wrongShape: ({ status, path: at, detail }) => new QuorinShapeError(status, at, detail),
});

/** The market's base: the platform address with "/api/v1" (once). */
export function marketBase(platform: string): string {
  const root = platform.replace(/\/$/, "");
  return root.endsWith("/api/v1") ? root : `${root}/api/v1`;
}

/** A market client on the host's platform address and credentials. */
export function marketClient(platform: string, credentials: () => { accessToken?: string; orgId?: string | null }) {
  const base = marketBase(platform);
  const creds = () => ({
    accessToken: () => credentials().accessToken ?? null,
    orgId: () => credentials().orgId ?? null,
  });
  return {
    base,
    get: <T>(p: string, shape: Shape<T>, signal?: AbortSignal) =>
      send<T>(p, { base, signal, shape, credentials: creds(), policy: marketPolicy("GET", p) }),
    post: <T = Record<string, unknown>>(p: string, body?: Record<string, unknown>) =>
      send<T>(p, {
        method: "POST",
        base,
        ...(body ? { body } : {}),
        read: "auto",
        credentials: creds(),
        policy: marketPolicy("POST", p),
      }).then((r) => (r ?? {}) as T),
    token: () => credentials().accessToken ?? null,
    orgId: () => credentials().orgId ?? null,
  };
}
export type MarketClient = ReturnType<typeof marketClient>;

/** POST /platform/llm/openai/v1/chat/completions on the market's base (a conversation title). */
export function requestTitle(
  platform: string,
  credentials: () => { accessToken?: string; orgId?: string | null },
  body: Record<string, unknown>,
  signal?: AbortSignal,
): Promise<unknown> {
  const p = "/platform/llm/openai/v1/chat/completions";
  return send<unknown>(p, {
    method: "POST",
    base: marketBase(platform),
    body,
    read: "auto",
    signal,
    credentials: {
      accessToken: () => credentials().accessToken ?? null,
      orgId: () => credentials().orgId ?? null,
    },
    policy: marketPolicy("POST", p),
  });
}
