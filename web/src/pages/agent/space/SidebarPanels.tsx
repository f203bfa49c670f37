// The sidebar's rail (conversations, skills, files) and the skills and files
// panels. Both panels talk to the runtime's gateway directly.
import { useQueryClient } from "@tanstack/react-query";
import { FileText, MessagesSquare, Puzzle } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import type { GatewayClient } from "../gateway/client";
import { gatewayKeys, useGatewayRead } from "../gateway/gatewayQuery";
import type { SkillInfo } from "../gateway/userConfig";
import {
  formatSize,
  isWorkspacePath,
  normaliseRoot,
  skillHits,
  workspaceEntries,
  type RailState,
  type SidebarPanel,
  type SkillHit,
  type WorkspaceEntry,
} from "./sidebar";
import { t } from "./texts";

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e)).slice(0, 100);

const ICONS: Record<SidebarPanel, ReactNode> = {
  conversation: <MessagesSquare size={16} />,
  skills: <Puzzle size={16} />,
  files: <FileText size={16} />,
};

export function SidebarRail(p: { state: RailState; onClick: (panel: SidebarPanel) => void }) {
  return (
    <nav aria-label="侧栏" className="flex w-10 shrink-0 flex-col items-center gap-2 border-r border-default-200 py-2">
      {(Object.keys(ICONS) as SidebarPanel[]).map((panel) => (
        <button
          key={panel}
          type="button"
          aria-label={t(`sidebar.${panel}`)}
          title={t(`sidebar.${panel}`)}
          aria-pressed={p.state.panel === panel && !p.state.collapsed}
          className="rounded p-1.5 aria-pressed:bg-default-200"
          onClick={() => p.onClick(panel)}
        >
          {ICONS[panel]}
        </button>
      ))}
    </nav>
  );
}

/** The runtime's skills, a search through `skills.search`, and a click that starts a `/skill` command. */
export function SkillsPanel(p: { client: GatewayClient | null; skills: SkillInfo[]; onUse: (id: string) => void }) {
  const [query, setQuery] = useState("");
  // What is searched for: the typed text once typing pauses; an emptied field at once.
  const [asked, setAsked] = useState("");
  useEffect(() => {
    const q = query.trim();
    if (!q) return setAsked("");
    const timer = setTimeout(() => setAsked(q), 200);
    return () => clearTimeout(timer);
  }, [query]);
  const search = useGatewayRead(
    p.client,
    "skills.search",
    { query: asked },
    {
      select: skillHits,
      enabled: asked !== "",
      keepPrevious: true,
    },
  );
  const searching = asked !== "" && p.client !== null;
  const hits = searching && !search.isError ? (search.data ?? null) : null;
  const error = searching && search.isError ? `搜索失败: ${errText(search.error)}` : "";

  const list: SkillHit[] =
    hits ?? p.skills.filter((s) => s.enabled).map((s) => ({ id: s.id, name: s.name, description: "" }));
  return (
    <section aria-label={t("sidebar.skills")} className="flex min-h-0 flex-1 flex-col gap-2 p-2 text-sm">
      <input
        aria-label="搜索技能"
        placeholder="搜索技能"
        className="rounded border border-default-200 px-2 py-1"
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      {error ? <p className="text-xs text-danger">{error}</p> : null}
      <ul className="flex-1 overflow-y-auto" data-testid="skill-list">
        {list.length === 0 ? (
          <li className="text-xs text-default-500">{hits ? "没有匹配的技能" : "没有可用技能"}</li>
        ) : null}
        {list.map((s) => (
          <li key={s.id}>
            <button
              type="button"
              className="w-full rounded px-2 py-1 text-left hover:bg-default-100"
              title={`/skill ${s.id}`}
              onClick={() => p.onUse(s.id)}
            >
              <span className="block">{s.name}</span>
              <span className="block text-xs text-default-500">{s.description || s.id}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The agent's workspace files under a root folder; a file opens in an editor and saves with `agents.files.set`. */
export function FilesPanel(p: {
  client: GatewayClient | null;
  agentId: string | null;
  root: string;
  onRoot: (root: string) => void;
}) {
  const [rootText, setRootText] = useState(p.root);
  const [actionNote, setNote] = useState("");
  const [open, setOpen] = useState<{ path: string; text: string; saved: string } | null>(null);
  const queryClient = useQueryClient();
  const listParams = { agentId: p.agentId, ...(p.root ? { root: p.root } : {}) };
  const list = useGatewayRead(p.client, "agents.files.list", listParams, {
    select: workspaceEntries,
    enabled: p.agentId !== null,
  });
  const files: WorkspaceEntry[] | null = !p.client || !p.agentId || list.isError ? [] : (list.data ?? null);
  const note = actionNote || (list.isError ? `读取文件列表失败: ${errText(list.error)}` : "");

  useEffect(() => setRootText(p.root), [p.root]);
  // Another agent, folder or connection: nothing of the last one stays open.
  useEffect(() => {
    setOpen(null);
    setNote("");
  }, [p.client, p.agentId, p.root]);

  const applyRoot = () => {
    const root = normaliseRoot(rootText);
    if (!isWorkspacePath(root, true)) return setNote("目录无效");
    setNote("");
    p.onRoot(root);
  };
  const openFile = (path: string) => {
    p.client
      ?.call("agents.files.get", { agentId: p.agentId, path })
      .then((r) => {
        const text = String((r as { content?: unknown } | null)?.content ?? "");
        setOpen({ path, text, saved: text });
      })
      .catch((e: unknown) => setNote(`打开失败: ${errText(e)}`));
  };
  const save = () => {
    if (!open) return;
    const { path, text } = open;
    p.client
      ?.call("agents.files.set", { agentId: p.agentId, path, content: text })
      .then((r) => {
        setOpen((o) => (o && o.path === path ? { ...o, saved: text } : o));
        setNote(`已保存 ${path}`);
        const [saved] = workspaceEntries({ files: [r] });
        if (saved)
          queryClient.setQueryData<{ files?: unknown[] }>(
            gatewayKeys.read(p.client, "agents.files.list", listParams),
            (answer) =>
              answer && { ...answer, files: workspaceEntries(answer).map((f) => (f.path === path ? saved : f)) },
          );
      })
      .catch((e: unknown) => setNote(`保存失败: ${errText(e)}`));
  };

  return (
    <section aria-label={t("sidebar.files")} className="flex min-h-0 flex-1 flex-col gap-2 p-2 text-sm">
      <form
        className="flex gap-1"
        onSubmit={(e) => {
          e.preventDefault();
          applyRoot();
        }}
      >
        <input
          aria-label="根目录"
          placeholder="根目录(留空为全部)"
          className="min-w-0 flex-1 rounded border border-default-200 px-2 py-1"
          value={rootText}
          onChange={(e) => setRootText(e.target.value)}
        />
        <button type="submit" className="rounded border border-default-200 px-2">
          打开
        </button>
      </form>
      {note ? (
        <p role="status" className="text-xs text-default-500">
          {note}
        </p>
      ) : null}
      {!p.agentId ? <p className="text-xs text-default-500">需先选择一个 Agent</p> : null}
      {open ? (
        <div className="flex min-h-0 flex-1 flex-col gap-1">
          <div className="flex items-center justify-between text-xs">
            <span className="truncate font-mono">{open.path}</span>
            <span className="flex gap-2">
              <button type="button" disabled={open.text === open.saved} onClick={save} className="disabled:opacity-50">
                保存
              </button>
              <button type="button" onClick={() => setOpen(null)}>
                关闭
              </button>
            </span>
          </div>
          <textarea
            aria-label="文件内容"
            className="min-h-40 flex-1 rounded border border-default-200 p-1 font-mono text-xs"
            value={open.text}
            onChange={(e) => setOpen({ ...open, text: e.target.value })}
          />
        </div>
      ) : (
        <ul className="flex-1 overflow-y-auto" data-testid="file-list">
          {files === null ? <li className="text-xs text-default-500">加载中…</li> : null}
          {files?.length === 0 && p.agentId ? <li className="text-xs text-default-500">没有文件</li> : null}
          {files?.map((f) => (
            <li key={f.path}>
              <button
                type="button"
                className="flex w-full justify-between gap-2 rounded px-2 py-1 text-left hover:bg-default-100"
                onClick={() => openFile(f.path)}
              >
                <span className="truncate font-mono text-xs">{f.path}</span>
                <span className="shrink-0 text-xs text-default-500">{formatSize(f.size)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
