// Queries and actions of the promoters page. Every change reads the promoters,
// the commissions and the chosen promoter's summary again (all under the
// family's key); outcomes go to the page's alert pair.
import { useQuery } from "@tanstack/react-query";
import {
  deletePromoter,
  issuePromoterCode,
  promoterKeys,
  promoterQueries,
  registerPromoter,
  setPromoterStatus,
  settleCommission,
  type Commission,
  type Promoter,
} from "@/api/promoters";
import { useAction, useAlertPair } from "@/kit";
import { commissionStatus, type Settlement } from "./loyalty-logic";

type Outcome = ReturnType<typeof useAlertPair>;

export function usePromoterData(chosen: string | null) {
  return {
    promoters: useQuery(promoterQueries.list()),
    commissions: useQuery(promoterQueries.commissions()),
    summary: useQuery({ ...promoterQueries.summary(chosen ?? ""), enabled: !!chosen }),
  };
}

function usePageAction<V, R>(
  outcome: Outcome,
  run: (v: V) => Promise<R>,
  success: (r: R, v: V) => string,
  onSuccess?: (r: R, v: V) => void,
) {
  return useAction({
    run,
    invalidates: [promoterKeys.all],
    silent: true,
    onSuccess: (r, v) => {
      outcome.report(success(r, v));
      onSuccess?.(r, v);
    },
    onError: (e) => outcome.fail(e),
  });
}

export function usePromoterActions(outcome: Outcome, hooks: { registered: () => void; deleted: (id: string) => void }) {
  return {
    register: usePageAction(
      outcome,
      (name: string) => registerPromoter(name),
      (_r, name) => `已注册导购「${name}」`,
      hooks.registered,
    ),
    setStatus: usePageAction(
      outcome,
      (p: Promoter) => setPromoterStatus(p.id, p.status === "active" ? "disabled" : "active"),
      (_r, p) => (p.status === "active" ? "已停用" : "已启用"),
    ),
    remove: usePageAction(
      outcome,
      (p: Promoter) => deletePromoter(p.id),
      () => "已删除",
      (_r, p) => hooks.deleted(p.id),
    ),
    settle: usePageAction(
      outcome,
      ({ row, to }: { row: Commission; to: Settlement }) => settleCommission(row.id, to),
      (_r, { to }) => `佣金${commissionStatus(to).label}`,
    ),
  };
}

/** A personal code: shown beside the button, not kept in the mutation cache. */
export function useIssueCode(outcome: Outcome, show: (code: string) => void) {
  return useAction({
    run: async (id: string) => show((await issuePromoterCode(id)).code),
    silent: true,
    onError: (e) => outcome.fail(e),
  });
}
