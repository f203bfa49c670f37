// Queries and the decision of the receipts page. Each list is its own key
// (status and page included), so the newest choice is what shows.
import { useQuery } from "@tanstack/react-query";
import { receiptKeys, receiptQueries, reviewReceipt, type Receipt, type ReviewDecision } from "@/api/receipts";
import { profileKeys } from "@/api/profiles";
import { audienceSegmentKeys } from "@/api/audienceSegments";
import { useAction, useAlertPair, useConfirm } from "@/kit";
import { allListQuery } from "./receipt-logic";

export function useReviewQueue() {
  return useQuery(receiptQueries.queue());
}

export function useAllReceipts(page: number, status: string) {
  return useQuery(receiptQueries.list(allListQuery(page, status)));
}

export function useLookup(id: string | null) {
  return useQuery({ ...receiptQueries.one(id ?? ""), enabled: id !== null });
}

/** Asks, decides and reports; afterwards every receipt view reads again. */
export function useDecision(banner: ReturnType<typeof useAlertPair>, onDecided: () => void) {
  const { confirm, dialog } = useConfirm();
  const action = useAction({
    run: ({ id, decision }: { id: string; decision: ReviewDecision }) => reviewReceipt(id, decision),
    // Approval pays a reward and tags the profile; a refusal (already decided) means the list moved on.
    invalidates: [receiptKeys.all, profileKeys.all, audienceSegmentKeys.all],
    invalidateOnFailure: true,
    alerts: banner,
    success: (_r, v) => (v.decision.decision === "approve" ? "已通过:补发奖励 + 广告回灌已触发" : "已驳回"),
    onSuccess: onDecided,
  });
  const decide = async (r: Receipt, decision: "approve" | "reject") => {
    const answer =
      decision === "approve"
        ? await confirm({
            title: "通过该小票?",
            body: "通过后将立即:① 补发活动奖励 ② 向广告平台回灌转化(CAPI)③ 给画像打标。该操作有副作用且不可撤销。",
            confirmText: "通过并发奖",
            tone: "success",
          })
        : await confirm({
            title: "驳回该小票?",
            body: "驳回后该小票不发奖、不回灌。请填写驳回原因(留痕)。",
            confirmText: "驳回",
            tone: "danger",
            reasonRequired: true,
            reasonLabel: "驳回原因",
          });
    if (!answer) return;
    await action.perform({ id: r.id, decision: { decision, reason: answer.reason } });
  };
  return { decide, dialog, busy: action.busy };
}
