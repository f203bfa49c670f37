import { Chip, Progress } from "@heroui/react";
import { Activity } from "lucide-react";
import type { Batch } from "../../../api/batches";
import { Card, QueryView } from "../../../kit";
import { useBatches } from "./useBinding";

const SHOWN = 8;

/** Batches with codes, highest activation first (a missing rate counts as 0). */
export function topActivated(batches: Batch[], n = SHOWN): Batch[] {
  return batches
    .filter((b) => b.count > 0)
    .map((b, i) => ({ b, i }))
    .sort((x, y) => (y.b.activatedRate ?? 0) - (x.b.activatedRate ?? 0) || x.i - y.i)
    .slice(0, n)
    .map((x) => x.b);
}

/** Read-only activation rates, from the batch list the batch task shares. */
export function ActivationOverview() {
  const batches = useBatches();
  return (
    <Card
      title="激活概览"
      icon={<Activity size={16} />}
      actions={<span className="text-xs text-default-500">消费者首次扫码即激活 · 只读监控</span>}
    >
      <QueryView query={batches} loadingLabel="加载批次…">
        {(list) => {
          const top = topActivated(list);
          return top.length === 0 ? (
            <p className="text-sm text-default-500">还没有发码批次。</p>
          ) : (
            <ul className="flex flex-col gap-3" aria-label="激活概览">
              {top.map((b) => {
                const pct = Math.round((b.activatedRate ?? 0) * 100);
                return (
                  <li key={b.batchId} className="flex flex-col gap-1">
                    <div className="flex items-center gap-2 text-sm">
                      <Chip size="sm" variant="flat" color="primary" className="font-mono">
                        {b.segmentPrefix}
                      </Chip>
                      <span className="truncate">{b.label || b.batchId}</span>
                      <span className="ml-auto font-mono font-semibold" style={{ color: "#0D9488" }}>{`${pct}%`}</span>
                    </div>
                    <Progress
                      aria-label={`${b.label || b.batchId} 激活率`}
                      size="sm"
                      value={pct}
                      classNames={{ indicator: "bg-[#0D9488]" }}
                    />
                  </li>
                );
              })}
            </ul>
          );
        }}
      </QueryView>
    </Card>
  );
}
