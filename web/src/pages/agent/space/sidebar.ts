// Rules of the sidebar's rail and its files panel.

export type SidebarPanel = "conversation" | "skills" | "files";
export const SIDEBAR_PANELS: SidebarPanel[] = ["conversation", "skills", "files"];

export interface RailState {
  panel: SidebarPanel;
  collapsed: boolean;
}

export function readRail(panel: string, collapsed: string): RailState {
  return {
    panel: (SIDEBAR_PANELS as string[]).includes(panel) ? (panel as SidebarPanel) : "conversation",
    collapsed: collapsed === "1",
  };
}

/** Clicking the open panel collapses it; any other click opens the panel clicked. */
export function clickRail(state: RailState, panel: SidebarPanel): RailState {
  if (panel === state.panel && !state.collapsed) return { panel, collapsed: true };
  return { panel, collapsed: false };
}

/** A folder or file path inside the agent's workspace ("" is the whole workspace when allowed). */
export function isWorkspacePath(path: string, allowEmpty = false): boolean {
  if (path === "") return allowEmpty;
  if (path.length > 256 || path.startsWith("/") || [...path].some((c) => c === "\\" || c < " ")) return false;
  return path.split("/").every((s) => s !== "" && s !== "." && s !== "..");
}

/** The root folder as typed: surrounding spaces and slashes dropped. */
export function normaliseRoot(text: string): string {
  return text.trim().replace(/^\/+|\/+$/g, "");
}

export interface WorkspaceEntry {
  path: string;
  size: number;
  updatedAt: number;
}

export function workspaceEntries(payload: unknown): WorkspaceEntry[] {
  const files = (payload as { files?: unknown } | null)?.files;
  if (!Array.isArray(files)) return [];
  return files.flatMap((f: unknown) => {
    const e = f as Partial<WorkspaceEntry> | null;
    return e && typeof e.path === "string"
      ? [{ path: e.path, size: typeof e.size === "number" ? e.size : 0, updatedAt: Number(e.updatedAt) || 0 }]
      : [];
  });
}

export interface SkillHit {
  id: string;
  name: string;
  description: string;
}

export function skillHits(payload: unknown): SkillHit[] {
  const results = (payload as { results?: unknown } | null)?.results;
  if (!Array.isArray(results)) return [];
  return results.flatMap((r: unknown) => {
    const h = r as { skillKey?: unknown; name?: unknown; description?: unknown } | null;
    if (!h || typeof h.skillKey !== "string" || !h.skillKey) return [];
    return [
      {
        id: h.skillKey,
        name: typeof h.name === "string" && h.name ? h.name : h.skillKey,
        description: typeof h.description === "string" ? h.description : "",
      },
    ];
  });
}

export const formatSize = (n: number) => (n < 1024 ? `${n} B` : `${(n / 1024).toFixed(1)} KB`);
