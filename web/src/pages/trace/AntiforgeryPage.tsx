import { Chip } from "@heroui/react";
import { PieChart, Radar } from "lucide-react";
import { useState } from "react";
import { AlertPair, Card, MiniBarChart, PageFrame, StatTile, StateView, errorText, useMessageGroup } from "@/kit";
import { AnomalyCard } from "./AnomalyCard";
import { AuthorizeCard } from "./AuthorizeCard";
import { DetailModal, type Detail } from "./DetailModal";
import { RiskCard } from "./RiskCard";
import { INSPECTION_VERDICTS, anomalyKindLabel, verdictDisplay, verdictRows } from "./inspection-logic";
import { useAuthorize, useDispose, useInspection } from "./useInspection";

const DESCRIPTION = "验真结果分布 + 渠道异常 + 风险事件(评分/分档/处置)。";

function VerdictCard({ byVerdict }: { byVerdict: Record<string, number> | undefined }) {
  const { total, rows } = verdictRows(byVerdict);
  return (
    <Card title="验真结果分布" icon={<PieChart size={16} />} className="lg:col-span-2">
      {total === 0 ? (
        <div className="flex flex-col gap-3 text-sm text-default-600">
          <p>暂无验真记录。消费者扫码验真后,四态分布将在此实时呈现:</p>
          <div className="flex flex-wrap gap-2">
            {INSPECTION_VERDICTS.map((v) => {
              const d = verdictDisplay(v);
              return (
                <Chip key={v} size="sm" variant="dot" color={d.color}>
                  {d.label}
                </Chip>
              );
            })}
          </div>
        </div>
      ) : (
        <ul className="flex flex-col gap-3" aria-label="验真结果">
          {rows.map((r) => (
            <li key={r.key} className="flex items-center gap-3">
              <div className="w-24 shrink-0">
                <Chip size="sm" variant="dot" color={r.color}>
                  {r.label}
                </Chip>
              </div>
              <div className="h-2.5 flex-1 overflow-hidden rounded-full bg-default-100">
                <div
                  role="img"
                  aria-label={`${r.label} 占比 ${r.share}%`}
                  className="h-full rounded-full"
                  style={{ width: `${r.share}%`, backgroundColor: r.bar }}
                />
              </div>
              <span className="w-28 shrink-0 text-right font-mono text-xs text-default-600">
                {r.count} · {r.share}%
              </span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}

export default function AntiforgeryPage() {
  const { events, summary, stats, isLoading, error, retry } = useInspection();
  // One outcome on screen at a time: a disposal hides the last authorisation's message and back.
  const messages = useMessageGroup();
  const authorize = useAuthorize(messages);
  const dispose = useDispose(messages);
  const [detail, setDetail] = useState<Detail | null>(null);
  const alerts = summary.anomalies ?? 0;
  const ready = !error && !isLoading;

  return (
    <PageFrame
      title="防伪稽查"
      titleExtra={
        <Chip size="sm" color="success" variant="flat">
          防护态势:fail-closed · 异常即拦
        </Chip>
      }
      description={DESCRIPTION}
    >
      {/* Writes report failures here and successes in their cards. */}
      <AlertPair error={authorize.alerts.props.error} onClose={authorize.alerts.clear} />
      <AlertPair error={dispose.alerts.props.error} onClose={dispose.alerts.clear} />
      {error ? (
        <StateView state="error" errorMessage={errorText(error)} onRetry={retry} />
      ) : isLoading ? (
        <StateView state="loading" loadingLabel="加载防伪稽查…" />
      ) : (
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
          <VerdictCard byVerdict={summary.verifications?.byVerdict} />
          <Card title="渠道异常" icon={<Radar size={16} />}>
            <div className="flex flex-col gap-3">
              <StatTile label="渠道完整性告警" value={alerts} hint="条" tone={alerts > 0 ? "danger" : "default"} />
              <MiniBarChart
                data={stats.map((s) => ({ label: anomalyKindLabel(s.kind), value: s.count }))}
                showLabels
                emptyHint="暂无渠道异常"
              />
            </div>
          </Card>
        </div>
      )}
      {/* Declaring a channel needs nothing that was read, so a failed load leaves it usable. */}
      {isLoading && !error ? null : <AuthorizeCard authorize={authorize} />}
      {ready ? <AnomalyCard stats={stats} onOpen={setDetail} /> : null}
      {ready ? <RiskCard events={events} dispose={dispose} onOpen={setDetail} /> : null}
      <DetailModal detail={detail} onClose={() => setDetail(null)} />
    </PageFrame>
  );
}
