// Operations assistant: the approval queue of AI-proposed writes, the tools
// the agent may call, and the runtime package the desktop fetches. Shared by
// the assistant page, the native runtime commands (by wire form) and the
// simulator.
import { bool, dict, any, list, num, optional, record, str, time, type Shape } from "./shape.ts";

export type ApprovalStatus = "pending" | "executed" | "failed" | "rejected";

/** The status filter of GET /quorin/agent/approvals: "approved" lists executed and failed items. */
export type ApprovalFilter = "pending" | "approved" | "rejected";

export interface ApprovalItem {
  id: string;
  tool: string;
  args: Record<string, unknown>;
  status: ApprovalStatus | string;
  requestedBy?: string;
  createdAt: number | string;
  approvedBy?: string;
  decidedAt?: number | string;
  error?: string;
  /** What the tool answered when it ran. */
  result?: unknown;
  /** Reason given when rejected. */
  reason?: string;
}

export interface RegisteredTool {
  name: string;
  description?: string;
  scope?: string;
  write: boolean;
}

/** POST /quorin/agent/approvals/{id}/reject */
export interface RejectRequest {
  reason?: string;
}

/** GET /quorin/agent/runtime/manifest: the runtime package the desktop installs. */
export interface RuntimeManifest {
  version: string;
  /** Path under the platform root, or an absolute URL. */
  url: string;
  /** Lower-case hex SHA-256 of the package. */
  sha256: string;
  size: number;
}

/** POST /quorin/agent/runtime/sessions: a gateway token for the caller. */
export interface RuntimeSession {
  token: string;
  expiresAt: number;
}

export const approvalItem: Shape<ApprovalItem> = record<ApprovalItem>({
  id: str,
  tool: str,
  args: dict(any),
  status: str,
  createdAt: time,
  requestedBy: optional(str),
  approvedBy: optional(str),
  decidedAt: optional(time),
  error: optional(str),
});
export const approvalList = list(approvalItem);

export const registeredTool: Shape<RegisteredTool> = record<RegisteredTool>({
  name: str,
  write: bool,
  description: optional(str),
  scope: optional(str),
});
export const toolList = list(registeredTool);

export const runtimeManifest: Shape<RuntimeManifest> = record<RuntimeManifest>({
  version: str,
  url: str,
  sha256: str,
  size: num,
});
