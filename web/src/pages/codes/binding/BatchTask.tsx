import { Button, Chip, Select, SelectItem } from "@heroui/react";
import { useEffect, useState } from "react";
import type { Batch } from "../../../api/batches";
import { AlertPair, QueryView, StateView } from "../../../kit";
import { TargetPicker } from "./TargetPicker";
import { EMPTY_TARGET, previewTarget, targetComplete, type PreviewTarget, type TargetForm } from "./target";
import { useBatchStats, useBatches, useBindBatch } from "./useBinding";

export interface BatchTaskProps {
  prefill?: TargetForm;
  onPreview: (target: PreviewTarget | null) => void;
}

export function BatchTask({ prefill, onPreview }: BatchTaskProps) {
  const batches = useBatches();
  return (
    <QueryView query={batches} loadingLabel="加载批次…">
      {(list) => <BatchForm batches={list} prefill={prefill} onPreview={onPreview} />}
    </QueryView>
  );
}

function BatchForm({ batches, prefill, onPreview }: BatchTaskProps & { batches: Batch[] }) {
  const [batchId, setBatchId] = useState("");
  // A failed statistics read is silent: the list's own counts stand in.
  const stats = useBatchStats(batchId);
  const [target, setTarget] = useState<TargetForm>(prefill ?? EMPTY_TARGET);
  const binding = useBindBatch();

  useEffect(() => onPreview(previewTarget(target)), [target, onPreview]);

  const candidates = batches.filter((b) => (b.byStatus?.printed ?? 0) > 0);
  const batch = batches.find((b) => b.batchId === batchId);
  const counts = stats.data?.byStatus ?? batch?.byStatus ?? {};
  const printed = counts.printed ?? 0;
  const skipped = (counts.assigned ?? 0) + (counts.active ?? 0) + (counts.void ?? 0);

  const choose = (id: string) => {
    setBatchId(id);
    binding.reset();
  };

  return (
    <div className="flex flex-col gap-4">
      <AlertPair {...binding.alerts.props} />
      {candidates.length === 0 && !batch ? (
        <StateView
          state="empty"
          emptyTitle="没有可整批绑定的批次"
          emptyHint="所有批次的码都已绑定,或还没发码。去发码页发一批空白码。"
        />
      ) : (
        <>
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">① 选要绑定的批次</h3>
            <Select
              aria-label="选要绑定的批次"
              placeholder="选择一个有空白码的批次"
              classNames={{ value: "text-default-600" }}
              selectedKeys={batchId ? [batchId] : []}
              onSelectionChange={(keys) => {
                const k = Array.from(keys)[0];
                if (k !== undefined) choose(String(k));
              }}
            >
              {candidates.map((b) => (
                <SelectItem key={b.batchId} textValue={b.label || b.batchId}>
                  <div className="flex items-center gap-2">
                    <Chip size="sm" variant="flat" color="primary" className="font-mono">
                      {b.segmentPrefix}
                    </Chip>
                    <span className="truncate">{b.label || b.batchId}</span>
                    <span className="ml-auto text-xs text-default-500">{`空白 ${b.byStatus?.printed ?? 0} / 共 ${b.count}`}</span>
                  </div>
                </SelectItem>
              ))}
            </Select>
          </section>
          {batch ? (
            <>
              <section className="flex flex-col gap-2">
                <h3 className="text-sm font-semibold">② 绑到哪</h3>
                <TargetPicker value={target} onChange={setTarget} />
              </section>
              <section className="flex flex-col gap-1 text-sm">
                <h3 className="font-semibold">③ 预检</h3>
                <p>{`将绑定 ${printed} 个空白待绑码`}</p>
                {skipped > 0 ? <p className="text-default-500">{`跳过 ${skipped} 个已绑/已激活/已作废码`}</p> : null}
              </section>
              <Button
                color="primary"
                className="self-start"
                isDisabled={!targetComplete(target) || printed <= 0}
                isLoading={binding.busy}
                onPress={() => void binding.perform({ batchId, target })}
              >
                {printed > 0 ? `确认整批绑定 ${printed} 个码` : "该批无空白码可绑"}
              </Button>
              <p className="text-xs text-default-500">
                提示:整批绑定只会处理"空白待绑"的码,已激活的码受保护不会被改动。
              </p>
            </>
          ) : null}
        </>
      )}
    </div>
  );
}
