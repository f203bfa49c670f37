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
import type { Batch } from "../../../api/batches";
import { qrArchiveHint } from "./history";
import { StatTile, errorText, formatCount } from "../../../kit";
import { BATCH_STATUSES, typeLabel } from "../shared/codeTypes";
import { useBatchStats } from "./useIssue";

export interface BatchDrawerProps {
  batch: Batch | null;
  onClose: () => void;
  onExport: (batch: Batch, kind: "csv" | "qr") => void;
  busy: (batchId: string, kind: "csv" | "qr") => boolean;
}

/** Status mix and activation of a batch, read each time the drawer opens. */
function BatchStats({ batchId }: { batchId: string }) {
  const stats = useBatchStats(batchId);
  const rate = Math.round((stats.data?.activatedRate ?? 0) * 100);
  return (
    <section className="flex flex-col gap-3" aria-label="状态分布与激活">
      <div className="flex items-center justify-between text-sm font-semibold">
        <span>状态分布与激活</span>
        {stats.data ? (
          <span className="text-xs font-normal text-default-500">{`共 ${formatCount(stats.data.total)} 个`}</span>
        ) : null}
      </div>
      {stats.isError ? (
        <Alert color="danger" title={errorText(stats.error)} />
      ) : !stats.data ? (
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
                value={formatCount(stats.data.byStatus[s.key] ?? 0)}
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
  );
}

export function BatchDrawer({ batch, onClose, onExport, busy }: BatchDrawerProps) {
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
              <BatchStats batchId={batch.batchId} />
              {qrArchiveHint(batch.count) ? (
                <p id="drawer-qr-hint" className="text-xs text-warning-700">
                  {qrArchiveHint(batch.count)}
                </p>
              ) : null}
            </DrawerBody>
            <DrawerFooter>
              <Button variant="flat" isLoading={busy(batch.batchId, "csv")} onPress={() => onExport(batch, "csv")}>
                导出 CSV
              </Button>
              <Button
                variant="flat"
                isLoading={busy(batch.batchId, "qr")}
                onPress={() => onExport(batch, "qr")}
                aria-describedby={qrArchiveHint(batch.count) ? "drawer-qr-hint" : undefined}
              >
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
