import { Button } from "@heroui/react";
import { ChartColumn, Download } from "lucide-react";
import type { DayCount } from "../../api/reports";
import { Card } from "../../kit";
import { grouped, percentText, trendView } from "./logic";

export function TrendCard({
  days,
  series,
  previous,
  onExport,
}: {
  days: number;
  series: DayCount[];
  previous: DayCount[];
  onExport: () => void;
}) {
  const v = trendView(series, previous);
  return (
    <Card
      title={`扫码趋势(本期 ${days} 天)`}
      icon={<ChartColumn size={16} />}
      actions={
        <Button size="sm" variant="flat" startContent={<Download size={14} />} onPress={onExport}>
          导出趋势 CSV
        </Button>
      }
    >
      {series.length === 0 ? (
        <div className="py-10 text-center text-sm text-default-500">本期暂无趋势数据</div>
      ) : (
        <div className="flex flex-col gap-3" data-testid="trend">
          <div className="flex flex-wrap items-baseline gap-x-3 gap-y-1 text-sm">
            <span className="font-medium text-foreground">{v.title}</span>
            <span className="font-mono">本期 {grouped(v.sum)}</span>
            {v.changePct !== undefined ? (
              <span className={v.changePct >= 0 ? "text-success" : "text-danger"}>
                {v.changePct >= 0 ? "↑" : "↓"} {percentText(Math.abs(v.changePct))} vs 上期 {grouped(v.previousSum)}
              </span>
            ) : null}
            {v.peak ? (
              <span className="text-default-500">
                · 峰值 {grouped(v.peak.count)} · {v.peak.day}
              </span>
            ) : null}
          </div>
          <div className="relative flex h-40 items-end gap-[2px]" role="img" aria-label={v.title}>
            {v.bars.map((b) => (
              <div key={b.day} className="flex h-full min-w-0 flex-1 items-end">
                <div
                  className="w-full rounded-t-sm bg-primary/70 hover:bg-primary"
                  style={{ height: `${b.height}%` }}
                  title={`${b.day} · ${b.count} 次扫码`}
                />
              </div>
            ))}
            {v.line.length > 1 ? (
              <svg
                className="pointer-events-none absolute inset-0 h-full w-full"
                viewBox="0 0 100 100"
                preserveAspectRatio="none"
                aria-hidden="true"
              >
                <polyline
                  data-testid="trend-previous"
                  fill="none"
                  stroke="#64748b"
                  strokeWidth={1.5}
                  strokeDasharray="4 3"
                  vectorEffect="non-scaling-stroke"
                  points={v.line.map((p) => `${p.x},${100 - p.y}`).join(" ")}
                />
              </svg>
            ) : null}
          </div>
          <div className="flex gap-[2px] text-[10px] text-default-500">
            {v.bars.map((b) => (
              <span key={b.day} className="min-w-0 flex-1 truncate text-center">
                {b.label}
              </span>
            ))}
          </div>
        </div>
      )}
    </Card>
  );
}
