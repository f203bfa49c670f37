// Around the input: the attachment tray (status, preview, reason of a
// failure, remove) and the mention list.
import { FileText, Loader2, X } from "lucide-react";
import type { Attachment } from "./attachments";
import type { MentionCandidate } from "./mentions";

const size = (n: number) => (n >= 1024 * 1024 ? `${(n / 1024 / 1024).toFixed(1)} MB` : `${Math.ceil(n / 1024)} KB`);

export function AttachmentTray({ items, onRemove }: { items: readonly Attachment[]; onRemove: (id: string) => void }) {
  if (items.length === 0) return null;
  return (
    <ul aria-label="附件" className="flex flex-wrap gap-2 px-3 pt-2 text-xs">
      {items.map((a) => (
        <li
          key={a.id}
          data-status={a.status}
          className={`flex max-w-xs items-center gap-1 rounded-lg border px-2 py-1 ${
            a.status === "failed" ? "border-danger-200 bg-danger-50 text-danger" : "border-default-200"
          }`}
        >
          {a.previewDataUrl ? (
            <img src={a.previewDataUrl} alt="" className="h-6 w-6 rounded object-cover" />
          ) : (
            <FileText size={14} />
          )}
          <span className="truncate">{a.filename}</span>
          <span className="shrink-0 text-default-400">{size(a.size)}</span>
          {a.status === "uploading" ? <Loader2 size={12} className="animate-spin" aria-label="上传中" /> : null}
          {a.status === "failed" ? <span className="shrink-0">{a.errorMessage}</span> : null}
          <button type="button" aria-label={`移除 ${a.filename}`} onClick={() => onRemove(a.id)}>
            <X size={12} />
          </button>
        </li>
      ))}
    </ul>
  );
}

export function MentionMenu({
  items,
  active,
  onPick,
}: {
  items: readonly MentionCandidate[];
  active: number;
  onPick: (c: MentionCandidate) => void;
}) {
  if (items.length === 0) return null;
  return (
    <ul
      role="listbox"
      aria-label="提及"
      className="absolute bottom-full left-3 z-20 mb-1 w-72 rounded-lg border border-default-200 bg-content1 py-1 text-sm text-default-800 shadow-lg"
    >
      {items.map((c, i) => (
        <li
          key={`${c.kind}:${c.id}`}
          role="option"
          aria-selected={i === active}
          className={`flex cursor-pointer gap-2 px-3 py-1 ${i === active ? "bg-pink-100/70" : ""}`}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => onPick(c)}
        >
          <span className="font-mono">@{c.id}</span>
          <span className="truncate text-default-500">{c.name}</span>
          <span className="ml-auto text-xs text-default-400">{c.kind === "agent" ? "Agent" : "技能"}</span>
        </li>
      ))}
    </ul>
  );
}
