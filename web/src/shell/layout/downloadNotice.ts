// What the console says about a file a page saved: in the desktop the path
// it was saved to (and its folder can be opened), in a browser that the
// browser has it.

export type DownloadReport =
  | { kind: "started"; fileName: string }
  | { kind: "finished"; path: string; fileName?: string }
  | { kind: "failed"; fileName?: string; error?: string };

export interface DownloadNotice {
  tone: "success" | "info" | "error";
  text: string;
  /** The saved file, for "打开文件夹". */
  openPath?: string;
}

function text(v: unknown): string | undefined {
  return typeof v === "string" && v.trim() ? v.trim() : undefined;
}

/** Reads a native download event's payload; undefined when it is not one. */
export function nativeReport(kind: "finished" | "failed", payload: unknown): DownloadReport | undefined {
  const p = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
  if (kind === "finished") {
    const path = text(p.path);
    return path ? { kind, path, fileName: text(p.fileName) } : undefined;
  }
  return { kind, fileName: text(p.fileName), error: text(p.error) };
}

/**
 * The notice for a report. In the desktop a start says nothing yet: the
 * finished file's path follows.
 */
export function downloadNotice(report: DownloadReport, desktop: boolean): DownloadNotice | undefined {
  switch (report.kind) {
    case "started":
      if (desktop) return undefined;
      return { tone: "info", text: `「${report.fileName}」已交给浏览器下载,保存位置见浏览器的下载列表。` };
    case "finished":
      return { tone: "success", text: `已保存到 ${report.path}`, openPath: report.path };
    case "failed": {
      const what = report.fileName ? `「${report.fileName}」` : "文件";
      return { tone: "error", text: `${what}未能保存${report.error ? `:${report.error}` : "。"}` };
    }
  }
}
