import { useEffect } from "react";
import { toast } from "sonner";
import { DOWNLOAD_STARTED_EVENT } from "../../kit";
import { invokeNative, isDesktopShell, listenNative } from "../../session";
import { downloadNotice, nativeReport, type DownloadReport } from "./downloadNotice";

const SHOWN_MS = 15_000;

function show(report: DownloadReport | undefined, desktop: boolean) {
  const notice = report && downloadNotice(report, desktop);
  if (!notice) return;
  const openPath = notice.openPath;
  const action = openPath
    ? {
        label: "打开文件夹",
        onClick: () => {
          invokeNative("download.show_in_folder", { path: openPath }).catch((e: unknown) =>
            toast.error(e instanceof Error ? e.message : String(e)),
          );
        },
      }
    : undefined;
  const options = { duration: SHOWN_MS, action };
  if (notice.tone === "success") toast.success(notice.text, options);
  else if (notice.tone === "error") toast.error(notice.text, options);
  else toast.info(notice.text, options);
}

/** Says, once for the whole console, where every file a page saved went. */
export function DownloadNotices() {
  useEffect(() => {
    const desktop = isDesktopShell();
    const started = (e: Event) => {
      const name = (e as CustomEvent<{ fileName?: unknown }>).detail?.fileName;
      show({ kind: "started", fileName: typeof name === "string" ? name : "文件" }, desktop);
    };
    window.addEventListener(DOWNLOAD_STARTED_EVENT, started);
    const stops: Promise<() => void>[] = desktop
      ? [
          listenNative("pelkor-download-finished", (p) => show(nativeReport("finished", p), true)),
          listenNative("pelkor-download-failed", (p) => show(nativeReport("failed", p), true)),
        ]
      : [];
    return () => {
      window.removeEventListener(DOWNLOAD_STARTED_EVENT, started);
      for (const stop of stops) void stop.then((f) => f()).catch(() => {});
    };
  }, []);
  return null;
}
