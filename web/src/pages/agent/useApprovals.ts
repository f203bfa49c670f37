// Queries and actions of the approval queue tab.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { agentKeys, agentQueries, approveApproval, rejectApproval, type ApprovalFilter } from "../../api/agent";
import { useAction } from "../../kit";
import { scopeList } from "../../session";

export const APPROVE_SCOPE = "quorin:agent:approve";

export function useApprovals() {
  const [status, setStatus] = useState<ApprovalFilter>("pending");
  const tools = useQuery(agentQueries.tools());
  const approvals = useQuery(agentQueries.approvals(status));
  const approve = useAction({
    run: ({ id }: { id: string; sentence: string }) => approveApproval(id),
    // A refused or failed run still changes the queue: read it again either way.
    invalidates: [agentKeys.all],
    invalidateOnFailure: true,
    success: (_r, v) => `已批准并执行:${v.sentence}`,
  });
  const reject = useAction({
    run: ({ id, reason }: { id: string; reason: string }) => rejectApproval(id, reason),
    invalidates: [agentKeys.all],
    invalidateOnFailure: true,
    success: "已驳回该写操作",
  });
  // Read at render: a member who gains the scope sees the buttons on the next render.
  const canDecide = scopeList().includes(APPROVE_SCOPE);
  return { status, setStatus, tools, approvals, approve, reject, canDecide };
}
