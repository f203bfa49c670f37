import { Button, Skeleton } from "@heroui/react";
import { QrCode, ScanLine, ShieldAlert, Sparkles, UserPlus } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { listCampaignSummaries, listCredentialSummaries, listExperienceSummaries } from "../../api/checklist";
import {
  exportReport,
  getInsights,
  getLivePulse,
  getMatchRate,
  getOverviewSummary,
  getPeriodOverview,
  getTrend,
  type DayCount,
  type Insight,
  type LivePulse,
  type MatchRate,
  type PeriodOverview,
} from "../../api/reports";
import {
  AlertPair,
  DateRangePicker,
  PageFrame,
  StateView,
  errorText,
  presetRange,
  rangeDays,
  saveText,
  type DateRange,
} from "../../kit";
import { Checklist } from "./Checklist";
import { KpiCard } from "./KpiCard";
import { checklistSteps, grouped, latestGuard, previousPeriod, type ChecklistStep } from "./logic";
import { ScanMap } from "./map/ScanMap";
import { DistributionsCard, DomainsCard, InsightsCard, LivePulseCard, MatchRateCard } from "./SideCards";
import { TrendCard } from "./TrendCard";

/**
 * Loads one thing per range: each call numbers itself and aborts the one
 * before, so a slow answer for an older range never lands after a newer one.
 */
function useRangeLoad<T>(load: (signal: AbortSignal) => Promise<T>, deps: unknown[], onError?: (e: unknown) => void) {
  const [value, setValue] = useState<T | null>(null);
  const guard = useRef(latestGuard());
  const errorRef = useRef(onError);
  errorRef.current = onError;
  useEffect(() => {
    const id = guard.current.next();
    const ctrl = new AbortController();
    load(ctrl.signal).then(
      (v) => guard.current.isCurrent(id) && setValue(v),
      (e) => {
        if (guard.current.isCurrent(id) && !ctrl.signal.aborted) errorRef.current?.(e);
      },
    );
    return () => ctrl.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
  return value;
}

function DashboardSkeleton() {
  return (
    <div className="flex flex-col gap-6" aria-busy="true" aria-label="加载运营总览">
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {[0, 1, 2, 3].map((i) => (
          <Skeleton key={i} className="h-40 rounded-xl" />
        ))}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <Skeleton className="h-[540px] rounded-xl lg:col-span-2" />
        <Skeleton className="h-[540px] rounded-xl" />
      </div>
    </div>
  );
}

export default function DashboardPage() {
  const navigate = useNavigate();
  const [range, setRange] = useState<DateRange>(() => presetRange("30d"));
  const [alert, setAlert] = useState("");
  const [overview, setOverview] = useState<PeriodOverview | null>(null);
  const [overviewError, setOverviewError] = useState("");
  const [steps, setSteps] = useState<ChecklistStep[]>([]);
  const days = rangeDays(range);
  const prev = previousPeriod(range);
  const key = `${range.from}_${range.to}`;
  const overviewGuard = useRef(latestGuard());

  const loadOverview = useCallback(() => {
    const id = overviewGuard.current.next();
    const ctrl = new AbortController();
    setOverviewError("");
    getPeriodOverview({ from: range.from, to: range.to }, ctrl.signal).then(
      (o) => {
        if (overviewGuard.current.isCurrent(id)) setOverview(o);
      },
      (e) => {
        if (!overviewGuard.current.isCurrent(id) || ctrl.signal.aborted) return;
        setOverview(null);
        setOverviewError(errorText(e) || "加载运营总览失败,请稍后重试。");
      },
    );
    return () => ctrl.abort();
  }, [range.from, range.to]);
  useEffect(loadOverview, [loadOverview]);

  const rate = useRangeLoad<MatchRate>((s) => getMatchRate({ from: range.from, to: range.to }, s), [key]);
  const previousRate = useRangeLoad<MatchRate>((s) => getMatchRate(prev, s), [key]);
  const previousTrend = useRangeLoad<DayCount[]>((s) => getTrend("scans", prev, s).then((t) => t.series ?? []), [key]);
  const live = useRangeLoad<LivePulse>((s) => getLivePulse(s), []);
  const insights = useRangeLoad<Insight[]>((s) => getInsights(s).then((a) => a.insights ?? []), []);

  useEffect(() => {
    const ctrl = new AbortController();
    const quiet = <T,>(p: Promise<T>) => p.catch(() => null);
    void Promise.all([
      quiet(getOverviewSummary(ctrl.signal)),
      quiet(listExperienceSummaries(ctrl.signal)),
      quiet(listCampaignSummaries(ctrl.signal)),
      quiet(listCredentialSummaries(ctrl.signal)),
    ]).then(([summary, experiences, campaigns, credentials]) => {
      if (ctrl.signal.aborted) return;
      try {
        setSteps(checklistSteps({ summary, experiences, campaigns, credentials }));
      } catch {
        setSteps([]);
      }
    });
    return () => ctrl.abort();
  }, []);

  const exportCsv = async (kind: "trend" | "match-rate") => {
    setAlert("");
    try {
      const text =
        kind === "trend"
          ? await exportReport({ kind, metric: "scans", from: range.from, to: range.to })
          : await exportReport({ kind, from: range.from, to: range.to });
      saveText(text, kind === "trend" ? "quorin-trend.csv" : "quorin-match-rate.csv");
    } catch (e) {
      setAlert(errorText(e));
    }
  };

  const go = (href: string) => navigate(href);
  const description = `跨境一物一码 · 本期 vs 前 ${days} 天 · 各域只读聚合(实时落库)`;
  const actions = (
    <div className="flex items-center gap-2">
      <DateRangePicker value={range} onChange={setRange} />
      <Button size="sm" color="primary" startContent={<Sparkles size={14} />} onPress={() => go("/agent")}>
        问 AI 助手
      </Button>
    </div>
  );

  if (overviewError) {
    return (
      <PageFrame title="运营总览" description={description} actions={actions}>
        <StateView state="error" errorMessage={overviewError} onRetry={loadOverview} />
      </PageFrame>
    );
  }

  return (
    <PageFrame title="运营总览" description={description} actions={actions}>
      {steps.length > 0 ? <Checklist steps={steps} go={go} /> : null}
      <AlertPair error={alert} onClose={() => setAlert("")} />
      {!overview ? (
        <DashboardSkeleton />
      ) : (
        <>
          <div className="grid grid-cols-2 gap-4 lg:grid-cols-4" data-testid="kpis">
            <KpiCard
              label="本期发码"
              icon={<QrCode size={18} />}
              value={overview.period.newCodes}
              previous={overview.previous.newCodes}
              cumulative={`累计 ${grouped(overview.cumulative.codes.total)}`}
              series={overview.series.codes}
              tint="primary"
              onOpen={() => go("/issue")}
            />
            <KpiCard
              label="本期扫码"
              icon={<ScanLine size={18} />}
              value={overview.period.scans}
              previous={overview.previous.scans}
              series={overview.series.scans}
              tint="success"
              onOpen={() => go("/antiforgery")}
            />
            <KpiCard
              label="本期新增画像"
              icon={<UserPlus size={18} />}
              value={overview.period.newProfiles}
              previous={overview.previous.newProfiles}
              cumulative={`累计 ${grouped(overview.cumulative.profiles)}`}
              series={overview.series.profiles}
              tint="secondary"
              onOpen={() => go("/profiles")}
            />
            <KpiCard
              label="本期渠道异常告警"
              icon={<ShieldAlert size={18} />}
              value={overview.period.anomalies}
              previous={overview.previous.anomalies}
              series={overview.series.anomalies}
              tint={overview.period.anomalies > 0 ? "danger" : "default"}
              inverted
              onOpen={() => go("/antiforgery")}
            />
          </div>
          <div className="grid gap-4 lg:grid-cols-3">
            <ScanMap range={range} />
            <div className="flex flex-col gap-4">
              <MatchRateCard current={rate} previous={previousRate} onExport={() => void exportCsv("match-rate")} />
              <LivePulseCard live={live} />
            </div>
          </div>
          <div className="grid gap-4 lg:grid-cols-2">
            <DistributionsCard overview={overview} />
            <InsightsCard insights={insights} />
          </div>
          <DomainsCard overview={overview} days={days} go={go} />
          <TrendCard
            days={days}
            series={overview.series.scans ?? []}
            previous={previousTrend ?? []}
            onExport={() => void exportCsv("trend")}
          />
        </>
      )}
    </PageFrame>
  );
}
