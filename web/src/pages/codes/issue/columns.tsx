import { Chip } from "@heroui/react";
import type { Batch } from "../../../api/batches";
import { formatCount, formatRate, formatTime, type TableColumnDef } from "../../../kit";
import { typeLabel } from "../shared/codeTypes";
import { BatchStatusChips } from "./BatchStatusChips";

/** Columns of the batch history; 数量 and 创建时间 sort. */
export const HISTORY_COLUMNS: TableColumnDef<Batch>[] = [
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
