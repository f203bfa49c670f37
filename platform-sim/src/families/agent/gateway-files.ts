// Gateway methods behind the space's sidebar panels: the agent's workspace
// files (list, read, write) and the skill search; and the side results a tool
// may report beside a run ("旁路:" at the start of a message asks for one).
// Files live per member and agent for the simulator's lifetime.
import type { SimContext } from "../../context.ts";

type Json = Record<string, unknown>;
interface Who {
  caller: { orgId: string; userId: string };
}

export class FilesRpcError extends Error {}

export interface WorkspaceFile {
  path: string;
  content: string;
  updatedAt: number;
}

const SEED: readonly { path: string; content: string }[] = [
  { path: "AGENTS.md", content: "# 工作约定\n\n- 写操作先提交审批\n" },
  { path: "SOUL.md", content: "# 性格\n\n耐心、简洁。\n" },
  { path: "memory/notes.md", content: "# 备忘\n\n- 每周一核对批次\n" },
];

const stores = new WeakMap<object, Map<string, Map<string, WorkspaceFile>>>();

function filesOf(ctx: SimContext, who: Who, agentId: string): Map<string, WorkspaceFile> {
  let all = stores.get(ctx.store);
  if (!all) stores.set(ctx.store, (all = new Map()));
  const key = `${who.caller.orgId}/${who.caller.userId}/${agentId}`;
  let mine = all.get(key);
  if (!mine) {
    mine = new Map(SEED.map((f) => [f.path, { ...f, updatedAt: ctx.now() }]));
    all.set(key, mine);
  }
  return mine;
}

/** A relative path inside the workspace: no empty, "." or ".." segments, no backslashes or control characters. */
export function isWorkspacePath(path: string): boolean {
  if (path === "" || path.length > 256 || path.startsWith("/") || /[\\\0-\x1f]/.test(path)) return false;
  return path.split("/").every((s) => s !== "" && s !== "." && s !== "..");
}

const agentOf = (p: Json) => {
  const id = typeof p.agentId === "string" ? p.agentId : "";
  if (!id) throw new FilesRpcError("agentId required");
  return id;
};

const pathOf = (p: Json, field = "path") => {
  const path = typeof p[field] === "string" ? (p[field] as string) : "";
  if (!isWorkspacePath(path)) throw new FilesRpcError(`invalid path: ${path.slice(0, 80)}`);
  return path;
};

export function filesMethods<W extends Who>(
  ctx: SimContext,
  base: Record<string, (p: Json, who: W) => unknown>,
  event: (name: string, payload: unknown) => void,
): Record<string, (p: Json, who: W) => unknown> {
  return {
    "agents.files.list": (p, who) => {
      const root = p.root === undefined || p.root === "" ? "" : pathOf(p, "root");
      const files = [...filesOf(ctx, who, agentOf(p)).values()]
        .filter((f) => !root || f.path.startsWith(`${root}/`))
        .sort((a, b) => a.path.localeCompare(b.path))
        .map((f) => ({ path: f.path, size: Buffer.byteLength(f.content), updatedAt: f.updatedAt }));
      return { files };
    },
    "agents.files.get": (p, who) => {
      const f = filesOf(ctx, who, agentOf(p)).get(pathOf(p));
      if (!f) throw new FilesRpcError("file not found");
      return { ...f };
    },
    "agents.files.set": (p, who) => {
      const path = pathOf(p);
      if (typeof p.content !== "string") throw new FilesRpcError("content required");
      const f = { path, content: p.content, updatedAt: ctx.now() };
      filesOf(ctx, who, agentOf(p)).set(path, f);
      return { path, size: Buffer.byteLength(f.content), updatedAt: f.updatedAt };
    },
    "skills.search": (p, who) => {
      const q = (typeof p.query === "string" ? p.query : "").trim().toLowerCase();
      const { skills } = base["skills.status"]!({}, who) as { skills: Json[] };
      const results = skills
        .filter((s) => !s.blockedByAllowlist)
        .filter(
          (s) =>
            !q ||
            [s.skillKey, s.name, s.description].some((v) =>
              String(v ?? "")
                .toLowerCase()
                .includes(q),
            ),
        )
        .map((s) => ({ skillKey: s.skillKey, name: s.name, description: s.description ?? "" }));
      return { results };
    },
    "chat.send": (p, who) => {
      const out = base["chat.send"]!(p, who);
      const message = typeof p.message === "string" ? p.message : "";
      const side = /^旁路[:：]\s*(.*)$/s.exec(message);
      if (side) {
        const failed = /失败/.test(side[1]!);
        setImmediate(() =>
          event("chat.side_result", {
            sessionKey: p.sessionKey,
            toolName: "quorin_side_lookup",
            result: failed ? null : `旁路结果: ${side[1]}`,
            error: failed ? "旁路查询失败" : null,
          }),
        );
      }
      return out;
    },
  };
}
