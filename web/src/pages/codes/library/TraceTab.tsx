import { Button, Input, Select, SelectItem } from "@heroui/react";
import { Plus } from "lucide-react";
import { useState } from "react";
import { addTraceNode, type TraceNode } from "../../../api/trace";
import { DataTable, TRACE_STAGES, errorText, formatTime, stageDisplay, type TableColumnDef } from "../../../kit";

export interface TraceTabProps {
  /** The code whose chain is shown: nodes are always added to it. */
  token: string;
  nodes: TraceNode[];
  /** Reloads the chain of `token`. */
  onAdded: (token: string) => Promise<void>;
  onError: (message: string) => void;
  onSuccess: (message: string) => void;
}

const COLUMNS: TableColumnDef<TraceNode>[] = [
  {
    key: "stage",
    label: "阶段",
    render: (n) => {
      const note = n.data?.note;
      return typeof note === "string" ? `${stageDisplay(n.stage).label} · ${note}` : stageDisplay(n.stage).label;
    },
  },
  { key: "ts", label: "时间", align: "end", render: (n) => formatTime(n.ts) },
];

export function TraceTab({ token, nodes, onAdded, onError, onSuccess }: TraceTabProps) {
  const [stage, setStage] = useState<string>("raw_material");
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);

  const add = async () => {
    const target = token;
    const text = note.trim();
    setBusy(true);
    try {
      await addTraceNode(target, stage, text ? { note: text } : undefined);
      setNote("");
      onSuccess("已录入溯源节点");
      await onAdded(target);
    } catch (e) {
      onError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <DataTable
        ariaLabel="溯源节点"
        isCompact
        columns={COLUMNS}
        items={nodes}
        rowKey={(n) => n.id}
        emptyTitle="暂无溯源节点"
        emptyHint="录入原料 / 生产 / 质检 / 物流 / 零售节点,构建件级溯源链。"
      />
      <div className="flex flex-wrap items-end gap-2">
        <Select
          size="sm"
          label="阶段"
          className="w-48"
          selectedKeys={[stage]}
          disallowEmptySelection
          onSelectionChange={(keys) => {
            const k = Array.from(keys)[0];
            if (k !== undefined) setStage(String(k));
          }}
        >
          {TRACE_STAGES.map((s) => (
            <SelectItem key={s.key}>{`${s.label}(${s.key})`}</SelectItem>
          ))}
        </Select>
        <Input
          size="sm"
          label="备注(可选)"
          className="w-64"
          value={note}
          onValueChange={setNote}
          classNames={{ label: "text-default-600" }}
        />
        <Button color="primary" startContent={<Plus size={14} />} isLoading={busy} onPress={add}>
          录节点
        </Button>
      </div>
    </div>
  );
}
