import { barGeometry, type BarDatum } from "./miniBars";

export interface MiniBarChartProps {
  data: BarDatum[];
  color?: string;
  height?: number;
  showLabels?: boolean;
  emptyHint?: string;
}

export function MiniBarChart({ data, color = "#db2777", height = 64, showLabels, emptyHint }: MiniBarChartProps) {
  if (data.length === 0) {
    return (
      <div className="flex items-center justify-center text-xs text-default-500" style={{ height }}>
        {emptyHint ?? "暂无数据"}
      </div>
    );
  }
  const bars = barGeometry(data);
  return (
    <div>
      <div className="flex items-end gap-1" style={{ height }}>
        {bars.map((b, i) => (
          <div
            key={`${b.label}-${i}`}
            title={b.tooltip}
            className="flex-1 rounded-t-sm"
            style={{ height: `${b.heightPct}%`, opacity: b.opacity, backgroundColor: color }}
          />
        ))}
      </div>
      {showLabels ? (
        <div className="mt-1 flex gap-1">
          {bars.map((b, i) => (
            <div key={`${b.label}-${i}`} className="min-w-0 flex-1 truncate text-center text-[10px] text-default-500">
              {b.label}
            </div>
          ))}
        </div>
      ) : null}
    </div>
  );
}
