// The message list of the active conversation as a reducer: streamed `chat`
// events, the history merge, local sends, edits and regenerate placeholders;
// plus the view rules (hidden entries, repeat collapsing, the last 200).
import { messageText } from "../space-logic";
import { exportTools, toolsOfHistory, type ToolEntry } from "./toolStream";

export type Role = "user" | "assistant" | "system" | "error";

export interface ChatMessage {
  id: string;
  role: Role;
  content: string;
  runId?: string;
  seq?: number;
  streaming?: boolean;
  aborted?: boolean;
  pendingSince?: number;
  modelId?: string;
  /** Shown with " ⏳" while waiting in the offline queue; never part of the text. */
  queued?: boolean;
  /** A custom entry with `display` false. */
  hidden?: boolean;
  compaction?: boolean;
  /** Tool calls the answer made (from the history). */
  tools?: ToolEntry[];
}

export type MessageAction =
  | { type: "chat"; sessionKey: string; payload: unknown }
  | { type: "history"; raw: unknown; edits?: Record<string, string> }
  | { type: "local-user"; message: ChatMessage }
  | { type: "placeholder"; runId: string; now: number; modelId?: string }
  | { type: "remove"; ids: readonly string[] }
  | { type: "sent"; ids: readonly string[] }
  | { type: "edit"; id: string; content: string }
  | { type: "system"; id: string; content: string }
  | { type: "run-end"; runId: string; error?: string }
  | { type: "clear" };

const obj = (v: unknown): Record<string, unknown> | null =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

function finish(m: ChatMessage, extra: Partial<ChatMessage> = {}): ChatMessage {
  const out: ChatMessage = { ...m, ...extra, streaming: false };
  delete out.pendingSince;
  return out;
}

function applyChat(list: ChatMessage[], sessionKey: string, payload: unknown): ChatMessage[] {
  const p = obj(payload);
  if (!p || p.sessionKey !== sessionKey || typeof p.runId !== "string") return list;
  const runId = p.runId;
  const id = `m_${runId}`;
  const text = messageText(p.message) || (typeof p.content === "string" ? p.content : "");
  const at = list.findIndex((m) => m.id === id);
  const put = (m: ChatMessage) => (at >= 0 ? list.map((x, i) => (i === at ? m : x)) : [...list, m]);
  const drop = () => list.filter((_, i) => i !== at);
  const seq = typeof p.seq === "number" ? p.seq : undefined;
  switch (p.state) {
    case "delta":
      if (!text) return list;
      if (at >= 0) return put({ ...list[at]!, content: text, seq, streaming: true });
      return put({ id, role: "assistant", content: text, runId, seq, streaming: true });
    case "final": {
      if (at < 0) return text ? put({ id, role: "assistant", content: text, runId, seq, streaming: false }) : list;
      const old = list[at]!;
      if (!old.content && !text) return drop();
      return put(finish(old, { content: text || old.content, seq }));
    }
    case "aborted": {
      if (at < 0) return list;
      const old = list[at]!;
      return old.content ? put(finish(old, { aborted: true })) : drop();
    }
    case "error": {
      let next = list;
      if (at >= 0) next = list[at]!.content ? put(finish(list[at]!)) : drop();
      const errId = `err_${runId}_`;
      if (next.some((m) => m.id.startsWith(errId))) return next;
      const reason =
        typeof p.errorMessage === "string" && p.errorMessage
          ? p.errorMessage
          : typeof p.content === "string" && p.content
            ? p.content
            : "unknown error";
      return [...next, { id: `${errId}${seq ?? 0}`, role: "error", content: reason, runId }];
    }
    default:
      return list;
  }
}

/** Gateway history entries as chat messages (ids: gateway id, else m_<run>, else hist_<i>_<ts>). */
export function historyEntries(raw: unknown, edits: Record<string, string> = {}): ChatMessage[] {
  if (!Array.isArray(raw)) return [];
  return raw.flatMap((m, i): ChatMessage[] => {
    const r = obj(m);
    if (!r) return [];
    const role: Role | null =
      r.role === "user" || r.role === "assistant" || r.role === "system"
        ? r.role
        : r.role === "custom" || r.role === "compaction"
          ? "system"
          : null;
    if (!role) return [];
    const runId = typeof r.runId === "string" ? r.runId : undefined;
    const ts = typeof r.timestamp === "string" || typeof r.timestamp === "number" ? String(r.timestamp) : "";
    const id = typeof r.id === "string" ? r.id : runId ? `m_${runId}` : `hist_${i}_${ts.slice(0, 24)}`;
    const content = edits[id] ?? (typeof r.text === "string" ? r.text : messageText(r));
    const out: ChatMessage = { id, role, content };
    if (runId) out.runId = runId;
    if (r.display === false) out.hidden = true;
    if (r.role === "compaction") out.compaction = true;
    const tools = role === "assistant" ? toolsOfHistory(r.content, runId ?? id, "") : [];
    if (tools.length > 0) out.tools = tools;
    return [out];
  });
}

const isLocalUser = (m: ChatMessage) => m.role === "user" && m.id.startsWith("user_local_");

/** History plus the local user messages whose role and trimmed text it lacks. */
export function mergeHistory(current: readonly ChatMessage[], history: ChatMessage[]): ChatMessage[] {
  const seen = new Set(history.map((m) => `${m.role}\u0000${m.content.trim()}`));
  const local = current.filter((m) => isLocalUser(m) && !seen.has(`${m.role}\u0000${m.content.trim()}`));
  return [...history, ...local];
}

export function messagesReducer(list: ChatMessage[], action: MessageAction): ChatMessage[] {
  switch (action.type) {
    case "chat":
      return applyChat(list, action.sessionKey, action.payload);
    case "history":
      return mergeHistory(list, historyEntries(action.raw, action.edits));
    case "local-user":
      return [...list, action.message];
    case "placeholder": {
      const id = `m_${action.runId}`;
      if (list.some((m) => m.id === id)) return list;
      const m: ChatMessage = { id, role: "assistant", content: "", runId: action.runId, streaming: true };
      m.pendingSince = action.now;
      if (action.modelId) m.modelId = action.modelId;
      return [...list, m];
    }
    case "remove":
      return list.filter((m) => !action.ids.includes(m.id));
    case "sent":
      return list.map((m) => (action.ids.includes(m.id) && m.queued ? { ...m, queued: false } : m));
    case "edit":
      return list.map((m) => (m.id === action.id ? { ...m, content: action.content } : m));
    case "system":
      return [...list, { id: action.id, role: "system", content: action.content }];
    case "clear":
      return [];
    case "run-end": {
      // The run ended without a final: its empty placeholder goes, an error is said once.
      const id = `m_${action.runId}`;
      const at = list.findIndex((m) => m.id === id);
      let next = list;
      if (at >= 0)
        next = list[at]!.content ? list.map((m, i) => (i === at ? finish(m) : m)) : list.filter((_, i) => i !== at);
      const errId = `err_${action.runId}_`;
      if (action.error === undefined || next.some((m) => m.id.startsWith(errId))) return next;
      return [...next, { id: `${errId}0`, role: "error", content: action.error, runId: action.runId }];
    }
  }
}

const HEARTBEAT_POLL = "[OpenClaw heartbeat poll]";
const HEARTBEAT_OK = /^HEARTBEAT_OK(?=$|[\s.,!?])/i;
const FAILED_TURN = "[assistant turn failed before producing content]";

/** Entries never shown: hidden custom entries, heartbeats and empty failed turns. */
export function isHiddenEntry(m: ChatMessage): boolean {
  if (m.hidden) return true;
  if (m.role === "user" && m.content.startsWith(HEARTBEAT_POLL)) return true;
  if (m.role === "assistant" && (HEARTBEAT_OK.test(m.content) || m.content === FAILED_TURN)) return true;
  return false;
}

export interface ViewEntry {
  message: ChatMessage;
  repeat: number;
}

export const RENDER_LIMIT = 200;

/** The entries to render: hidden ones left out, repeats collapsed, the last 200 with a note. */
export function viewEntries(list: readonly ChatMessage[]): { entries: ViewEntry[]; hiddenCount: number } {
  const visible = list.filter(
    (m) => !isHiddenEntry(m) && (m.content || m.streaming || m.compaction || m.tools?.length),
  );
  const hiddenCount = Math.max(0, visible.length - RENDER_LIMIT);
  const entries: ViewEntry[] = [];
  const norm = (s: string) => s.replace(/\s+/g, " ").trim();
  for (const m of visible.slice(hiddenCount)) {
    const last = entries[entries.length - 1];
    if (
      last &&
      !m.streaming &&
      !last.message.streaming &&
      last.message.role === m.role &&
      norm(last.message.content) === norm(m.content) &&
      m.content
    ) {
      last.repeat++;
      continue;
    }
    entries.push({ message: m, repeat: 1 });
  }
  return { entries, hiddenCount };
}

export const hiddenNote = (n: number) => `仅显示最近 ${RENDER_LIMIT} 条消息(${n} 条已隐藏)。`;

/** The title hint of a first message: first non-blank non-fence line, markers stripped, 30 characters. */
export function titleHint(text: string): string {
  const line = text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .find((l) => l && !l.startsWith("```"));
  if (!line) return "";
  const bare = line.replace(/^[#>\-* ]+/, "");
  const chars = [...bare];
  return chars.length > 30 ? `${chars.slice(0, 30).join("")}…` : bare;
}

/** The nearest user message before an assistant message (for regenerate). */
export function userBefore(list: readonly ChatMessage[], id: string): ChatMessage | null {
  const at = list.findIndex((m) => m.id === id);
  for (let i = at - 1; i >= 0; i--) if (list[i]!.role === "user") return list[i]!;
  return null;
}

/** Case-insensitive search through the content. */
export function searchMessages(list: readonly ChatMessage[], query: string): ChatMessage[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...list];
  return list.filter((m) => m.content.toLowerCase().includes(q));
}

/** The conversation as Markdown. */
export function exportMarkdown(
  title: string,
  sessionKey: string,
  list: readonly ChatMessage[],
  tools: readonly ToolEntry[] = [],
): string {
  const out = [`# OpenClaw 会话 ${title || sessionKey}`, ""];
  for (const m of list) {
    if (m.role === "user") out.push("## 🧑 用户", "", m.content, "");
    else if (m.role === "assistant") out.push(`## 🤖 助手${m.aborted ? "(已中止)" : ""}`, "", m.content, "");
    else if (m.role === "error") out.push(`> ⚠️ 错误: ${m.content}`, "");
  }
  out.push(...exportTools(tools));
  return out.join("\n");
}
