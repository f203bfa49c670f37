import { Chip } from "@heroui/react";
import type { ImportProblem, SerialItem } from "../../../api/serialization";
import { formatTime, type TableColumnDef } from "../../../kit";

/** Serialised items of a SKU in the product task. */
export const ITEM_COLUMNS: TableColumnDef<SerialItem>[] = [
  { key: "serial", label: "序列号", render: (i) => <span className="font-mono text-xs">{i.serial}</span> },
  { key: "lot", label: "批号", render: (i) => i.lot || "—" },
  { key: "mfgDate", label: "生产日期", render: (i) => i.mfgDate || "—" },
  { key: "createdAt", label: "建档时间", render: (i) => formatTime(i.createdAt) },
];

export type Problem = ImportProblem & { key: string };

/** Problem rows of an import answer. */
export const PROBLEM_COLUMNS: TableColumnDef<Problem>[] = [
  { key: "token", label: "码号", render: (p) => <span className="font-mono text-xs">{p.token || "—"}</span> },
  { key: "serial", label: "序列号", render: (p) => p.serial || "—" },
  {
    key: "reason",
    label: "原因",
    render: (p) => (
      <Chip size="sm" variant="flat" color="warning">
        {p.reason}
      </Chip>
    ),
  },
];
