import { Button, Skeleton } from "@heroui/react";
import { QrCode, ScanLine, ShieldAlert, Sparkles, UserPlus } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import {
  AlertPair,
  DateRangePicker,
  PageFrame,
  StateView,
  errorText,
  presetRange,
  rangeDays,
  type DateRange,
} from "../../kit";
import { Checklist } from "./Checklist";
import { ScanMap } from "./map/ScanMap";
import { loadWorld } from "./map/worldMap";
import { KpiCard } from "./KpiCard";
import { grouped } from "./logic";
import { DistributionsCard, DomainsCard, InsightsCard, LivePulseCard, MatchRateCard } from "./SideCards";
import { TrendCard } from "./TrendCard";
import {
  useChecklist,
  useExport,
  useInsights,
  useLivePulse,
  useMatchRates,
  useOverview,
  useSideLoads,
  usePreviousTrend,
} from "./useDashboard";
import type { DayCount } from "../../api/reports";

// The world outline the map opens on is fetched as soon as this chunk is
// evaluated: with the chunk preloaded at a signed-in start, that is beside the
// access check, before the page mounts. The card itself stays in the page's
// chunk: a lazy card would suspend, and React holds resolved content back for
// a moment. A failed load is tried again by the map's own query. The chart
// library is loaded only when a level needs it (a country's regions or cities).
void loadWorld().catch(() => undefined);

// Each side card reads its own answer (started together by the page), so an
// answer redraws its card only, not the whole page.

function ChecklistPanel({ go }: { go: (href: string) => void }) {
  const steps = useChecklist();
  return steps.length > 0 ? <Checklist steps={steps} go={go} /> : null;
}

function MatchRate({ range, onExport }: { range: DateRange; onExport: () => void }) {
  const { rate, previousRate } = useMatchRates(range);
  return <MatchRateCard current={rate} previous={previousRate} onExport={onExport} />;
}

function LivePulse() {
  return <LivePulseCard live={useLivePulse()} />;
}

function Insights() {
  return <InsightsCard insights={useInsights()} />;
}

function Trend(props: { range: DateRange; days: number; series: DayCount[]; onExport: () => void }) {
  const previous = usePreviousTrend(props.range);
  return <TrendCard days={props.days} series={props.series} previous={previous} onExport={props.onExport} />;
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
  const days = rangeDays(range);
  const overviewQuery = useOverview(range);
  useSideLoads(range);
  const exporting = useExport(range);
  const exportCsv = (kind: "trend" | "match-rate") => void exporting.perform(kind);
  const overview = overviewQuery.data;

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

  if (overviewQuery.isError) {
    return (
      <PageFrame title="运营总览" description={description} actions={actions}>
        <StateView
          state="error"
          errorMessage={errorText(overviewQuery.error) || "加载运营总览失败,请稍后重试。"}
          onRetry={() => void overviewQuery.refetch()}
        />
      </PageFrame>
    );
  }

  return (
    <PageFrame title="运营总览" description={description} actions={actions}>
      <ChecklistPanel go={go} />
      <AlertPair {...exporting.alerts.props} />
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
              <MatchRate range={range} onExport={() => exportCsv("match-rate")} />
              <LivePulse />
            </div>
          </div>
          <div className="grid gap-4 lg:grid-cols-2">
            <DistributionsCard overview={overview} />
            <Insights />
          </div>
          <DomainsCard overview={overview} days={days} go={go} />
          <Trend range={range} days={days} series={overview.series.scans ?? []} onExport={() => exportCsv("trend")} />
        </>
      )}
    </PageFrame>
  );
}
