// Pure rules of the runtime view: which view shows, the progress texts and
// the operator hints of the failure view.
import type { GatewayEndpoint } from "./gateway/client";

export interface DownloadProgress {
  phase: string;
  downloaded?: number;
  total?: number;
}

export function isEndpoint(v: unknown): v is GatewayEndpoint {
  if (!v || typeof v !== "object") return false;
  const e = v as Record<string, unknown>;
  return typeof e.ws_url === "string" && !!e.ws_url && typeof e.token === "string";
}

const PHASES: Record<string, string> = {
  manifest: "拉取版本清单",
  verifying: "校验完整性",
  extracting: "解压",
  done: "就绪",
};

/** Percent of a download with a known total (rounded, at most 100). */
export function progressPercent(p: DownloadProgress): number | null {
  if (!p.total || p.total <= 0) return null;
  return Math.min(100, Math.round(((p.downloaded ?? 0) / p.total) * 100));
}

export function phaseText(p: DownloadProgress): string {
  if (p.phase === "downloading") return `下载中 ${progressPercent(p) ?? 0}%`;
  return PHASES[p.phase] ?? p.phase;
}

const MB = 1024 * 1024;
/** "12.3 / 45.6 MB" while downloading with a known total. */
export function progressSizes(p: DownloadProgress): string | null {
  if (p.phase !== "downloading" || !p.total) return null;
  return `${((p.downloaded ?? 0) / MB).toFixed(1)} / ${(p.total / MB).toFixed(1)} MB`;
}

export type RuntimeViewKind = "signed-out" | "failed" | "space" | "progress" | "preparing";

export function selectView(v: {
  hasToken: boolean;
  error: string | null;
  state: string;
  endpoint: GatewayEndpoint | null;
  progress: DownloadProgress | null;
}): RuntimeViewKind {
  if (!v.hasToken) return "signed-out";
  if (v.error || v.state === "failed") return "failed";
  if (v.state === "running" && v.endpoint) return "space";
  if (v.progress) return "progress";
  return "preparing";
}

export interface FailureHint {
  title: string;
  text: string;
}

/** The bridge's answer for a command this native build does not register. */
export const isMissingCommand = (error: string) => /command\b.*\bnot found/i.test(error);

export function failureHint(error: string): FailureHint | null {
  // "Command X not found" also says "not found": it is no manifest problem.
  if (/404|Not Found|Cannot GET/i.test(error) && !isMissingCommand(error))
    return {
      title: "💡 manifest 端点未注册或无可用版本",
      text: "请在平台发布 openclaw runtime 安装包(版本清单含 url、sha256 与 size),并确认 /quorin/agent/runtime/manifest 可访问。",
    };
  if (/ECONNREFUSED|connection refused|fetch failed/i.test(error))
    return { title: "💡 连接被拒", text: "请确认平台服务正在运行,且 API 地址可以访问。" };
  return null;
}
