import { Chip, type SortDescriptor } from "@heroui/react";
import { Download, Eye, FileArchive, History } from "lucide-react";
import { useMemo, useState } from "react";
import type { Batch } from "../../../api/batches";
import { AlertPair, Card, DataTable, tableQuery, type AlertPairProps } from "../../../kit";
import { HISTORY_COLUMNS } from "./columns";
import { DEFAULT_SORT, pageCount, pageOf, sortBatches, type SortState } from "./history";
import type { useBatches } from "./useIssue";

export interface HistoryCardProps {
  batches: ReturnType<typeof useBatches>;
  onOpen: (batch: Batch) => void;
  onExport: (batch: Batch, kind: "csv" | "qr") => void;
  /** Export messages when no result panel is shown. */
  message?: AlertPairProps;
}

export function HistoryCard({ batches, onOpen, onExport, message }: HistoryCardProps) {
  const [sort, setSort] = useState<SortState>(DEFAULT_SORT);
  const [page, setPage] = useState(1);
  const table = tableQuery(batches);
  const sorted = useMemo(() => sortBatches(batches.data ?? [], sort), [batches.data, sort]);
  const shown = pageOf(sorted, page);

  return (
    <Card
      title="发码历史"
      icon={<History size={16} />}
      actions={
        batches.data && !batches.isError ? (
          <Chip size="sm" variant="flat">
            {`${batches.data.length} 批`}
          </Chip>
        ) : null
      }
    >
      <div className="flex flex-col gap-3">
        {message ? <AlertPair {...message} /> : null}
        <DataTable
          ariaLabel="发码历史"
          columns={HISTORY_COLUMNS}
          {...table}
          items={shown.rows}
          rowKey={(b) => b.batchId}
          page={shown.page}
          totalPages={pageCount(sorted.length)}
          onPageChange={setPage}
          sortDescriptor={{ column: sort.column, direction: sort.direction } as SortDescriptor}
          onSortChange={(d) => {
            setSort({ column: String(d.column), direction: d.direction ?? "ascending" });
            setPage(1);
          }}
          onRowOpen={onOpen}
          rowActions={[
            { key: "open", label: "查看详情", icon: <Eye size={14} />, onAction: onOpen },
            { key: "csv", label: "导出 CSV", icon: <Download size={14} />, onAction: (b) => onExport(b, "csv") },
            { key: "qr", label: "二维码图包", icon: <FileArchive size={14} />, onAction: (b) => onExport(b, "qr") },
          ]}
          emptyTitle="还没有发过码"
          emptyHint="在上方发一批,这里会记录每个批次的状态分布与激活率。"
        />
      </div>
    </Card>
  );
}
