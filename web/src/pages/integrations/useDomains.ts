// Queries and actions of the domains page. The list polls every 8 seconds
// while a check or a certificate is under way, and stops once none is.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { addDomain, deleteDomain, domainKeys, domainQueries, refreshDomain, verifyDomain } from "../../api/domains";
import { useAction, useAlertPair } from "../../kit";
import { needsPolling, POLL_MS } from "./integrations-logic";

type Outcome = ReturnType<typeof useAlertPair>;

export function useDomainList() {
  return useQuery({
    ...domainQueries.list(),
    refetchInterval: (q) => (q.state.status !== "error" && needsPolling(q.state.data) ? POLL_MS : false),
  });
}

function useDomainAction<V>(outcome: Outcome, run: (v: V) => Promise<unknown>, success: (v: V) => string) {
  const action = useAction({
    run,
    invalidates: [domainKeys.all],
    silent: true,
    onSuccess: (_r, v) => outcome.report(success(v)),
    onError: (e) => outcome.fail(e),
  });
  return (v: V) => {
    outcome.clear();
    return action.perform(v);
  };
}

export function useDomainActions(outcome: Outcome) {
  // Which row's button shows its spinner.
  const [busy, setBusy] = useState<{ id: string; what: "verify" | "refresh" } | null>(null);
  const verify = useDomainAction(
    outcome,
    (id: string) => verifyDomain(id),
    () => "已提交验证,等待 DNS 校验",
  );
  const refresh = useDomainAction(
    outcome,
    (id: string) => refreshDomain(id),
    () => "TLS 状态已刷新",
  );
  const on = (what: "verify" | "refresh", run: (id: string) => Promise<unknown>) => async (id: string) => {
    setBusy({ id, what });
    try {
      await run(id);
    } finally {
      setBusy(null);
    }
  };
  return {
    busy,
    add: useDomainAction(
      outcome,
      (hostname: string) => addDomain(hostname),
      (hostname) => `已添加域名 ${hostname},按引导配置 DNS 后验证`,
    ),
    verify: on("verify", verify),
    refresh: on("refresh", refresh),
    remove: useDomainAction(
      outcome,
      ({ id }: { id: string; hostname: string }) => deleteDomain(id),
      (v) => `已删除 ${v.hostname}`,
    ),
  };
}
