// The side result panel: what a tool reported beside the conversation.
import { X } from "lucide-react";
import type { SideResult } from "./sideResult";

export function SideResultPanel(p: { result: SideResult; onClose: () => void }) {
  return (
    <aside
      aria-label="旁路结果"
      className="flex w-80 shrink-0 flex-col gap-2 overflow-y-auto border-l border-default-200 p-3 text-sm"
    >
      <div className="flex items-center justify-between">
        <span className="font-mono text-xs">{p.result.toolName}</span>
        <button type="button" aria-label="关闭旁路结果" title="关闭 (Esc)" onClick={p.onClose}>
          <X size={14} />
        </button>
      </div>
      {p.result.error ? (
        <p role="alert" className="text-danger">
          {p.result.error}
        </p>
      ) : null}
      {p.result.text ? <pre className="whitespace-pre-wrap break-all text-xs">{p.result.text}</pre> : null}
    </aside>
  );
}
