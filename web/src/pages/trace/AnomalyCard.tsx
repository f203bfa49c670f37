import { Button, type SortDescriptor } from "@heroui/react";
import { Download, ShieldAlert } from "lucide-react";
import { useMemo, useState } from "react";
import type { AnomalyStat } from "@/api/audit";
import { Card, DataTable, saveText, tableQuery } from "@/kit";
import { ANOMALY_COLUMNS } from "./columns";
import type { Detail } from "./DetailModal";
import {
  anomalyCsv,
  anomalyFileName,
  anomalyKindLabel,
  pageCount,
  pageSlice,
  sortRows,
  type SortSpec,
} from "./inspection-logic";
import { useAnomalies } from "./useInspection";

export interface AnomalyCardProps {
  stats: AnomalyStat[];
  onOpen: (detail: Detail) => void;
}

export function AnomalyCard({ stats, onOpen }: AnomalyCardProps) {
  const [kind, setKind] = useState<string | undefined>(undefined);
  const [sort, setSort] = useState<SortSpec>({ column: "ts", direction: "descending" });
  const [page, setPage] = useState(1);
  const query = useAnomalies(kind);
  const table = tableQuery(query);
  const anomalies = table.items;
  const sorted = useMemo(
    () => sortRows(anomalies, sort, (a, c) => (a as unknown as Record<string, unknown>)[c]),
    [anomalies, sort],
  );
  const pages = pageCount(sorted.length);
  const current = Math.min(page, pages);

  const choose = (next: string | undefined) => {
    setPage(1);
    setKind(next);
  };

  return (
    <Card
      title="稽查面板 · 渠道异常明细"
      icon={<ShieldAlert size={16} />}
      actions={
        <Button
          size="sm"
          variant="flat"
          startContent={<Download size={14} />}
          isDisabled={anomalies.length === 0}
          onPress={() => saveText(anomalyCsv(anomalies), anomalyFileName(kind))}
        >
          维权导出 CSV
        </Button>
      }
    >
      <div className="flex flex-col gap-3">
        {stats.length === 0 ? (
          <p className="text-sm text-default-500">暂无渠道异常</p>
        ) : (
          <div className="flex flex-wrap gap-2" role="group" aria-label="异常类型">
            <Button
              size="sm"
              radius="full"
              color="primary"
              variant={kind === undefined ? "solid" : "bordered"}
              aria-pressed={kind === undefined}
              onPress={() => choose(undefined)}
            >
              全部
            </Button>
            {stats.map((s) => (
              <Button
                key={s.kind}
                size="sm"
                radius="full"
                color="primary"
                variant={kind === s.kind ? "solid" : "bordered"}
                aria-pressed={kind === s.kind}
                onPress={() => choose(s.kind)}
              >
                {anomalyKindLabel(s.kind)}:{s.count}
              </Button>
            ))}
          </div>
        )}
        <DataTable
          ariaLabel="渠道异常明细"
          isCompact
          isStriped
          columns={ANOMALY_COLUMNS}
          {...table}
          items={pageSlice(sorted, current)}
          rowKey={(a) => a.id}
          sortDescriptor={sort as SortDescriptor}
          onSortChange={(d) => setSort({ column: String(d.column), direction: d.direction ?? "ascending" })}
          page={current}
          totalPages={pages}
          onPageChange={setPage}
          onRowOpen={(a) => onOpen({ subtitle: a.token, value: a.detail })}
          emptyTitle="暂无渠道异常"
          emptyHint="渠道完整性引擎命中窜货/跨区后,异常明细会列在这里。"
        />
      </div>
    </Card>
  );
}
