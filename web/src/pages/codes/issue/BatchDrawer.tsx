import {
  Alert,
  Button,
  CircularProgress,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerFooter,
  DrawerHeader,
  Skeleton,
} from "@heroui/react";
import { useEffect, useState } from "react";
import { getBatchStats, type Batch, type BatchStats } from "../../../api/batches";
import { StatTile, errorText, formatCount } from "../../../kit";
import { BATCH_STATUSES, typeLabel } from "../shared/codeTypes";

export interface BatchDrawerProps {
  batch: Batch | null;
  onClose: () => void;
  onExport: (batch: Batch, kind: "csv" | "qr") => void;
  busy: (batchId: string, kind: "csv" | "qr") => boolean;
}

export function BatchDrawer({ batch, onClose, onExport, busy }: BatchDrawerProps) {
  const [stats, setStats] = useState<{ batchId: string; value?: BatchStats; error?: string } | null>(null);
  const batchId = batch?.batchId;

  useEffect(() => {
    if (!batchId) return;
    const ctrl = new AbortController();
    setStats(null);
    getBatchStats(batchId, ctrl.signal).then(
      (value) => setStats({ batchId, value }),
      (e) => !ctrl.signal.aborted && setStats({ batchId, error: errorText(e) }),
    );
    return () => ctrl.abort();
  }, [batchId]);

  const current = stats && stats.batchId === batchId ? stats : null;
  const rate = Math.round((current?.value?.activatedRate ?? 0) * 100);

  return (
    <Drawer isOpen={!!batch} onOpenChange={(open) => !open && onClose()} size="lg" placement="right">
      <DrawerContent>
        {batch ? (
          <>
            <DrawerHeader className="flex flex-col gap-1">
              <span>批次详情</span>
              <span className="font-mono text-xs font-normal text-default-500">{batch.batchId}</span>
            </DrawerHeader>
            <DrawerBody className="flex flex-col gap-4">
              <div className="grid grid-cols-2 gap-3">
                <StatTile label="号段前缀" value={batch.segmentPrefix} />
                <StatTile label="用途" value={<span className="text-base">{typeLabel(batch.resolutionType)}</span>} />
                <StatTile label="发码数量" value={formatCount(batch.count)} />
                <StatTile
                  label="seq 范围"
                  value={<span className="text-base">{`${batch.seqStart}–${batch.seqEnd}`}</span>}
                />
              </div>
              {batch.label ? (
                <p className="text-sm">
                  <span className="text-default-500">批次名 </span>
                  {batch.label}
                </p>
              ) : null}
              {batch.note ? (
                <p className="text-sm">
                  <span className="text-default-500">备注 </span>
                  {batch.note}
                </p>
              ) : null}
              <section className="flex flex-col gap-3" aria-label="状态分布与激活">
                <div className="flex items-center justify-between text-sm font-semibold">
                  <span>状态分布与激活</span>
                  {current?.value ? (
                    <span className="text-xs font-normal text-default-500">{`共 ${formatCount(current.value.total)} 个`}</span>
                  ) : null}
                </div>
                {current?.error ? (
                  <Alert color="danger" title={current.error} />
                ) : !current?.value ? (
                  <div className="grid grid-cols-2 gap-3">
                    {BATCH_STATUSES.map((s) => (
                      <Skeleton key={s.key} className="h-16 rounded-xl" />
                    ))}
                  </div>
                ) : (
                  <div className="flex items-center gap-4">
                    <div className="grid flex-1 grid-cols-2 gap-3">
                      {BATCH_STATUSES.map((s) => (
                        <StatTile
                          key={s.key}
                          label={s.label}
                          value={formatCount(current.value!.byStatus?.[s.key] ?? 0)}
                          tone={s.tone}
                        />
                      ))}
                    </div>
                    <CircularProgress
                      aria-label="已激活率"
                      value={rate}
                      showValueLabel
                      size="lg"
                      color="success"
                      label="已激活率"
                      classNames={{ svg: "w-24 h-24" }}
                    />
                  </div>
                )}
              </section>
            </DrawerBody>
            <DrawerFooter>
              <Button variant="flat" isLoading={busy(batch.batchId, "csv")} onPress={() => onExport(batch, "csv")}>
                导出 CSV
              </Button>
              <Button variant="flat" isLoading={busy(batch.batchId, "qr")} onPress={() => onExport(batch, "qr")}>
                二维码图包
              </Button>
              <Button onPress={onClose}>关闭</Button>
            </DrawerFooter>
          </>
        ) : null}
      </DrawerContent>
    </Drawer>
  );
}
