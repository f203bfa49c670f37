// Going back to an earlier version of an edited message.
import { History } from "lucide-react";

export function VersionsButton(p: { count: number; onClick: () => void }) {
  return (
    <button type="button" aria-label="历史版本" title={`历史版本(${p.count})`} onClick={p.onClick}>
      <History size={12} />
    </button>
  );
}

export function VersionList(p: { versions: string[]; onRestore: (text: string) => void; onClose: () => void }) {
  return (
    <div className="mt-2 rounded border border-default-200 p-2 text-xs" role="group" aria-label="历史版本">
      <div className="mb-1 flex justify-between opacity-70">
        <span>历史版本</span>
        <button type="button" onClick={p.onClose}>
          关闭
        </button>
      </div>
      <ul className="flex flex-col gap-1">
        {p.versions.map((v, i) => (
          <li key={`${i}:${v}`} className="flex items-start justify-between gap-2">
            <span className="line-clamp-2 whitespace-pre-wrap break-all">{v}</span>
            <button type="button" className="shrink-0 underline" onClick={() => p.onRestore(v)}>
              恢复
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
