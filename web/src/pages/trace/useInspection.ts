// Queries and actions of the inspection page.
import { useQuery } from "@tanstack/react-query";
import { auditKeys, auditQueries, authorizeChannel, type AuthorizeRequest } from "@/api/audit";
import { reportKeys, reportQueries } from "@/api/reports";
import { disposeRiskEvent, riskKeys, riskQueries, type Disposition, type RiskEvent } from "@/api/risk";
import { useAction, type MessageGroup } from "@/kit";
import { dispositionDisplay, subjectOf } from "./inspection-logic";

/**
 * The four reads of the first screen. The page waits for all of them and shows
 * none of their parts while any has failed: a half-loaded page would mislead.
 */
export function useInspection() {
  const events = useQuery(riskQueries.events());
  const summary = useQuery(reportQueries.summary());
  const anomalies = useQuery(auditQueries.anomalies());
  const stats = useQuery(auditQueries.stats());
  const reads = [events, summary, anomalies, stats];
  const failed = reads.find((q) => q.isError);
  return {
    events: events.data ?? [],
    summary: summary.data ?? {},
    stats: stats.data ?? [],
    isLoading: reads.some((q) => q.isPending),
    error: failed?.error ?? null,
    retry: () => {
      for (const q of reads) if (q.isError) void q.refetch();
    },
  };
}

/**
 * The anomaly list of one kind (all kinds when none). The unfiltered list is
 * the one the first screen has just read: mounting the card does not read it
 * again, while choosing a kind (or going back to all) does.
 */
export function useAnomalies(kind: string | undefined) {
  return useQuery({ ...auditQueries.anomalies(kind), refetchOnMount: false });
}

/** Declares the authorised channel / region; what counts as an anomaly may change with it. */
export function useAuthorize(group?: MessageGroup) {
  return useAction({
    group,
    run: (request: AuthorizeRequest) => authorizeChannel(request),
    invalidates: [auditKeys.all, reportKeys.summary()],
    success: (r) => `已写入授权 → ${r.updated} 个码(此后非授权渠道/区扫码将触发窜货告警)`,
  });
}

export interface DisposeVars {
  event: RiskEvent;
  action: Disposition;
  reason?: string;
}

export function useDispose(group?: MessageGroup) {
  return useAction({
    group,
    run: ({ event, action, reason }: DisposeVars) => disposeRiskEvent(event.id, action, reason),
    invalidates: [riskKeys.all],
    success: (_r, v) => `已对 ${subjectOf(v.event)} 执行「${dispositionDisplay(v.action).menu}」处置。`,
  });
}

export type AuthorizeAction = ReturnType<typeof useAuthorize>;
export type DisposeAction = ReturnType<typeof useDispose>;
