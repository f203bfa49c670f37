import { Chip, type SortDescriptor } from "@heroui/react";
import { Download, Eye, FileArchive, History } from "lucide-react";
import { useMemo, useState } from "react";
import type { Batch } from "../../../api/batches";
import { AlertPair, Card, DataTable, formatCount, formatRate, formatTime, type TableColumnDef } from "../../../kit";
import { typeLabel } from "../shared/codeTypes";
import { BatchStatusChips } from "./BatchStatusChips";
import { DEFAULT_SORT, pageCount, pageOf, sortBatches, type SortState } from "./history";

export interface HistoryCardProps {
  batches: Batch[];
  isLoading: boolean;
  error?: string;
  onRetry: () => void;
  onOpen: (batch: Batch) => void;
  onExport: (batch: Batch, kind: "csv" | "qr") => void;
  /** Export messages when no result panel is shown. */
  message?: { error?: string; success?: string };
  onCloseMessage: () => void;
}

export function HistoryCard({
  batches,
  isLoading,
  error,
  onRetry,
  onOpen,
  onExport,
  message,
  onCloseMessage,
}: HistoryCardProps) {
  const [sort, setSort] = useState<SortState>(DEFAULT_SORT);
  const [page, setPage] = useState(1);
  const sorted = useMemo(() => sortBatches(batches, sort), [batches, sort]);
  const shown = pageOf(sorted, page);

  const columns: TableColumnDef<Batch>[] = [
    {
      key: "segmentPrefix",
      label: "号段",
      render: (b) => (
        <Chip size="sm" variant="flat" color="primary" className="font-mono">
          {b.segmentPrefix}
        </Chip>
      ),
    },
    {
      key: "resolutionType",
      label: "用途",
      render: (b) => (
        <Chip size="sm" variant="flat">
          {typeLabel(b.resolutionType)}
        </Chip>
      ),
    },
    { key: "label", label: "批次名", render: (b) => b.label || "—" },
    {
      key: "count",
      label: "数量",
      allowsSorting: true,
      render: (b) => <span className="font-mono">{formatCount(b.count)}</span>,
    },
    { key: "byStatus", label: "状态分布", render: (b) => <BatchStatusChips byStatus={b.byStatus} /> },
    { key: "activatedRate", label: "激活率", render: (b) => formatRate(b.activatedRate) },
    { key: "createdAt", label: "创建时间", allowsSorting: true, render: (b) => formatTime(b.createdAt) },
  ];

  return (
    <Card
      title="发码历史"
      icon={<History size={16} />}
      actions={
        <Chip size="sm" variant="flat">
          {`${batches.length} 批`}
        </Chip>
      }
    >
      <div className="flex flex-col gap-3">
        {message ? <AlertPair error={message.error} success={message.success} onClose={onCloseMessage} /> : null}
        <DataTable
          ariaLabel="发码历史"
          columns={columns}
          items={shown.rows}
          rowKey={(b) => b.batchId}
          isLoading={isLoading}
          error={error}
          onRetry={onRetry}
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
