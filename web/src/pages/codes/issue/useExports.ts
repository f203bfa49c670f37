import { useCallback, useState } from "react";
import { exportBatchCsv, exportBatchQr } from "../../../api/batches";
import { errorText, saveBlob, saveText } from "../../../kit";

export type ExportKind = "csv" | "qr";

/** CSV and QR archive downloads of batches, with a busy flag per batch and kind. */
export function useExports(domain: string) {
  const [running, setRunning] = useState<ReadonlySet<string>>(new Set());
  const [message, setMessage] = useState<{ error?: string; success?: string }>({});

  const run = useCallback(
    async (batchId: string, kind: ExportKind) => {
      const key = `${batchId}:${kind}`;
      setRunning((s) => new Set(s).add(key));
      setMessage({});
      try {
        if (kind === "csv") {
          const { csv } = await exportBatchCsv(batchId);
          saveText(csv, `quorin-batch-${batchId}.csv`);
          setMessage({ success: `批次 ${batchId} 的 CSV 已开始下载。` });
        } else {
          const zip = await exportBatchQr(batchId, domain);
          saveBlob(zip, `quorin-qr-${batchId}.zip`);
          setMessage({ success: `批次 ${batchId} 的二维码图包(${domain})已开始下载。` });
        }
      } catch (e) {
        setMessage({ error: errorText(e) });
      } finally {
        setRunning((s) => {
          const next = new Set(s);
          next.delete(key);
          return next;
        });
      }
    },
    [domain],
  );

  const busy = useCallback((batchId: string, kind: ExportKind) => running.has(`${batchId}:${kind}`), [running]);
  return { run, busy, message, clearMessage: () => setMessage({}) };
}
