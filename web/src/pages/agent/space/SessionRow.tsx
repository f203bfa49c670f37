// One conversation of the sidebar: its title (renamed in place: Enter saves,
// Escape cancels), pin, compaction checkpoints (branch from one, or restore
// it after confirmation) and delete.
import { GitBranch, History, Pencil, Pin, RotateCcw, Trash2 } from "lucide-react";
import { useState } from "react";
import type { GatewayClient } from "../gateway/client";

export interface Checkpoint {
  id: string;
  createdAt?: number | string;
  messageCount?: number;
}

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e)).slice(0, 100);

/** The checkpoints of a `sessions.compaction.list` reply (entries without an id are skipped). */
export function checkpointsOf(reply: unknown): Checkpoint[] {
  const list = reply && typeof reply === "object" ? (reply as { checkpoints?: unknown }).checkpoints : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((c): Checkpoint[] => {
    if (!c || typeof c !== "object") return [];
    const r = c as Record<string, unknown>;
    const id = typeof r.id === "string" ? r.id : typeof r.checkpointId === "string" ? r.checkpointId : "";
    if (!id) return [];
    return [
      {
        id,
        ...(typeof r.createdAt === "number" || typeof r.createdAt === "string" ? { createdAt: r.createdAt } : {}),
        ...(typeof r.messageCount === "number" ? { messageCount: r.messageCount } : {}),
      },
    ];
  });
}

const when = (at: Checkpoint["createdAt"]) => {
  const d = at === undefined ? null : new Date(at);
  return d && !Number.isNaN(d.getTime()) ? d.toLocaleString("zh-CN", { hour12: false }) : "";
};

export interface SessionRowProps {
  sessionKey: string;
  title: string;
  active: boolean;
  pinned: boolean;
  client: GatewayClient | null;
  onOpen: () => void;
  onRename: (title: string) => void;
  onTogglePin: () => void;
  onDelete: () => void;
  /** A branch was created (its key) or the conversation was restored. */
  onBranched: (key: string) => void;
  onRestored: () => void;
  notify: (text: string) => void;
}

export function SessionRow(p: SessionRowProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const [checkpoints, setCheckpoints] = useState<Checkpoint[] | null>(null);

  const loadCheckpoints = () => {
    if (checkpoints) return setCheckpoints(null);
    p.client
      ?.call("sessions.compaction.list", { key: p.sessionKey })
      .then((r) => setCheckpoints(checkpointsOf(r)))
      .catch((e: unknown) => p.notify(`读取 checkpoint 失败: ${errText(e)}`));
  };
  const branch = (c: Checkpoint) =>
    p.client
      ?.call<{ key?: string }>("sessions.compaction.branch", { key: p.sessionKey, checkpointId: c.id })
      .then((r) => {
        setCheckpoints(null);
        if (typeof r?.key === "string" && r.key) p.onBranched(r.key);
      })
      .catch((e: unknown) => p.notify(`分支失败: ${errText(e)}`));
  const restore = (c: Checkpoint) => {
    if (!window.confirm("恢复到这个 checkpoint?当前的对话内容将被它替换。")) return;
    p.client
      ?.call("sessions.compaction.restore", { key: p.sessionKey, checkpointId: c.id })
      .then(() => {
        setCheckpoints(null);
        p.onRestored();
      })
      .catch((e: unknown) => p.notify(`恢复失败: ${errText(e)}`));
  };

  return (
    <li className={`group px-3 py-2 text-sm ${p.active ? "bg-pink-100/60" : ""}`} data-session={p.sessionKey}>
      <div className="flex items-center gap-1">
        {draft !== null ? (
          <input
            aria-label="会话名称"
            autoFocus
            className="min-w-0 flex-1 rounded border border-default-200 px-1 text-sm"
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onBlur={() => setDraft(null)}
            onKeyDown={(e) => {
              if (e.nativeEvent.isComposing) return;
              if (e.key === "Enter") {
                e.preventDefault();
                const t = draft.trim();
                setDraft(null);
                if (t && t !== p.title) p.onRename(t);
              } else if (e.key === "Escape") {
                e.preventDefault();
                setDraft(null);
              }
            }}
          />
        ) : (
          <button
            type="button"
            className="min-w-0 flex-1 truncate text-left"
            onClick={p.onOpen}
            onDoubleClick={() => setDraft(p.title)}
          >
            {p.title}
          </button>
        )}
        <button
          type="button"
          aria-label="重命名"
          className="opacity-0 group-hover:opacity-100"
          onClick={() => setDraft(p.title)}
        >
          <Pencil size={12} />
        </button>
        <button
          type="button"
          aria-label={p.pinned ? "取消置顶" : "置顶"}
          className={p.pinned ? "" : "opacity-0 group-hover:opacity-100"}
          onClick={p.onTogglePin}
        >
          <Pin size={12} />
        </button>
        <button
          type="button"
          aria-label="checkpoints"
          aria-expanded={checkpoints !== null}
          className="opacity-0 group-hover:opacity-100"
          onClick={loadCheckpoints}
        >
          <History size={12} />
        </button>
        <button type="button" aria-label="删除会话" className="opacity-0 group-hover:opacity-100" onClick={p.onDelete}>
          <Trash2 size={12} />
        </button>
      </div>
      {checkpoints !== null ? (
        <ul aria-label="压缩 checkpoint" className="mt-1 space-y-1 text-xs text-default-500">
          {checkpoints.length === 0 ? <li>暂无 checkpoint</li> : null}
          {checkpoints.map((c) => (
            <li key={c.id} className="flex items-center gap-1">
              <span className="min-w-0 flex-1 truncate">
                {when(c.createdAt) || c.id}
                {c.messageCount !== undefined ? ` · ${c.messageCount} 条` : ""}
              </span>
              <button type="button" className="flex items-center gap-0.5" onClick={() => void branch(c)}>
                <GitBranch size={11} /> 分支
              </button>
              <button type="button" className="flex items-center gap-0.5" onClick={() => restore(c)}>
                <RotateCcw size={11} /> 恢复
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}
