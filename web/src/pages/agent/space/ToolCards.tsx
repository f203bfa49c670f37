// Tool calls of an answer as one group of cards: name, arguments, output,
// and the status (an amber spinner while running, then success or error).
import { CheckCircle2, Loader2, Wrench, XCircle } from "lucide-react";
import type { Banner, ToolEntry } from "./toolStream";

function argsText(args: unknown): string {
  if (args === undefined) return "";
  try {
    return JSON.stringify(args, null, 2) ?? "";
  } catch {
    return String(args);
  }
}

const STATUS_LABEL = { running: "运行中", success: "成功", error: "失败" } as const;

export function ToolGroup({ tools }: { tools: readonly ToolEntry[] }) {
  if (tools.length === 0) return null;
  return (
    <div className="mb-2 flex flex-col gap-1" aria-label="工具调用">
      {tools.map((t) => {
        const args = argsText(t.args);
        return (
          <details
            key={t.toolCallId}
            data-testid="tool-card"
            data-status={t.status}
            className="rounded-lg border border-default-200 bg-default-50/40 px-2 py-1 text-xs"
          >
            <summary className="flex cursor-pointer list-none items-center gap-1">
              <Wrench size={12} className="shrink-0 opacity-60" />
              <span className="font-mono font-medium">{t.name}</span>
              <span className="ml-auto flex items-center gap-1" title={STATUS_LABEL[t.status]}>
                {t.status === "running" ? (
                  <Loader2 size={12} className="animate-spin text-amber-500" aria-label="运行中" />
                ) : t.status === "success" ? (
                  <CheckCircle2 size={12} className="text-success" aria-label="成功" />
                ) : (
                  <XCircle size={12} className="text-danger" aria-label="失败" />
                )}
              </span>
            </summary>
            {args && args !== "{}" ? (
              <pre className="mt-1 max-h-40 overflow-auto whitespace-pre-wrap break-all font-mono opacity-80">
                {args}
              </pre>
            ) : null}
            {t.output ? (
              <pre
                data-testid="tool-output"
                className="mt-1 max-h-64 overflow-auto whitespace-pre-wrap break-all border-t border-default-200 pt-1 font-mono"
              >
                {t.output}
              </pre>
            ) : null}
          </details>
        );
      })}
    </div>
  );
}

/** The compaction and fallback banners of the conversation. */
export function AgentBanners({ banners }: { banners: ReadonlyArray<Banner | null> }) {
  const shown = banners.filter((b): b is Banner => !!b);
  if (shown.length === 0) return null;
  return (
    <div className="mx-4 flex flex-col gap-1">
      {shown.map((b) => (
        <div key={b.text} role="status" className="rounded-lg bg-warning-50 px-3 py-1 text-xs text-warning-700">
          {b.text}
          {b.lines?.map((l) => (
            <div key={l} className="opacity-70">
              {l}
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
