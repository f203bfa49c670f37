import { Button, Input, Select, SelectItem } from "@heroui/react";
import { Plus } from "lucide-react";
import { useState } from "react";
import { DataTable, TRACE_STAGES } from "../../../kit";
import { TRACE_COLUMNS } from "./columns";
import { useAddTraceNode, useTraceChain, type Outcome } from "./useCodeDetail";

export interface TraceTabProps {
  /** The code whose chain is shown: nodes are always added to it. */
  token: string;
  outcome: Outcome;
}

export function TraceTab({ token, outcome }: TraceTabProps) {
  const nodes = useTraceChain(token);
  const [stage, setStage] = useState<string>("raw_material");
  const [note, setNote] = useState("");
  const adding = useAddTraceNode(token, outcome, () => setNote(""));

  return (
    <div className="flex flex-col gap-4">
      <DataTable
        ariaLabel="溯源节点"
        isCompact
        columns={TRACE_COLUMNS}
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
        <Button
          color="primary"
          startContent={<Plus size={14} />}
          isLoading={adding.busy}
          onPress={() => void adding.perform({ stage, note })}
        >
          录节点
        </Button>
      </div>
    </div>
  );
}
