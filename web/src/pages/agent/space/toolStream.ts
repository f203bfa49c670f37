// The `agent` event stream of a conversation as plain rules: tool calls
// (start → update → result, keyed by call id, at most 50 kept), their output
// rendered as text and cut at 120,000 characters, the tool calls a history
// answer carries, and the compaction and fallback banners.
export type ToolStatus = "running" | "success" | "error";

export interface ToolEntry {
  toolCallId: string;
  runId: string;
  sessionKey: string;
  name: string;
  args: unknown;
  output?: string;
  status: ToolStatus;
  startedAt: number;
  updatedAt: number;
}

export const TOOL_OUTPUT_LIMIT = 120_000;
export const TOOL_ENTRY_LIMIT = 50;
/** Visible tool cards follow the stream this long after a change (at once on a result). */
export const TOOL_REFRESH_MS = 80;

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj | null => (v && typeof v === "object" && !Array.isArray(v) ? (v as Obj) : null);

function json(v: unknown): string {
  try {
    return JSON.stringify(v, null, 2) ?? String(v);
  } catch {
    return String(v);
  }
}

/** A tool's result as text: its text blocks joined by newlines, else its text, else JSON; long output cut. */
export function renderToolOutput(value: unknown): string {
  let text: string;
  const o = obj(value);
  const blocks = Array.isArray(o?.content) ? (o.content as unknown[]) : Array.isArray(value) ? value : null;
  const texts = blocks
    ?.map(obj)
    .filter((b): b is Obj => !!b && b.type === "text" && typeof b.text === "string")
    .map((b) => b.text as string);
  if (texts && texts.length > 0) text = texts.join("\n");
  else if (typeof value === "string") text = value;
  else if (o && typeof o.text === "string") text = o.text;
  else if (value === undefined) text = "";
  else text = json(value);
  if (text.length <= TOOL_OUTPUT_LIMIT) return text;
  return `${text.slice(0, TOOL_OUTPUT_LIMIT)}\n\n… 输出已截断(共 ${text.length} 字符,显示前 ${TOOL_OUTPUT_LIMIT} 字符)`;
}

/** Applies one `agent` event of the active conversation's tool stream. */
export function applyToolEvent(
  list: readonly ToolEntry[],
  payload: unknown,
  sessionKey: string,
  now: number,
): readonly ToolEntry[] {
  const p = obj(payload);
  const data = obj(p?.data);
  if (!p || !data || p.stream !== "tool" || p.sessionKey !== sessionKey) return list;
  const id = typeof data.toolCallId === "string" ? data.toolCallId : "";
  if (!id) return list;
  const at = list.findIndex((t) => t.toolCallId === id);
  const old = at >= 0 ? list[at]! : null;
  const base: ToolEntry = old ?? {
    toolCallId: id,
    runId: typeof p.runId === "string" ? p.runId : "",
    sessionKey,
    name: typeof data.name === "string" ? data.name : "tool",
    args: undefined,
    status: "running",
    startedAt: now,
    updatedAt: now,
  };
  let next: ToolEntry;
  switch (data.phase) {
    case "start":
      next = { ...base, args: data.args, updatedAt: now };
      break;
    case "update":
      next = { ...base, output: renderToolOutput(data.partialResult), updatedAt: now };
      break;
    case "result":
      next = {
        ...base,
        output: renderToolOutput(data.result),
        status: data.isError === true ? "error" : "success",
        updatedAt: now,
      };
      break;
    default:
      return list;
  }
  if (typeof data.name === "string") next.name = data.name;
  const out = old ? list.map((t, i) => (i === at ? next : t)) : [...list, next];
  return out.length > TOOL_ENTRY_LIMIT ? out.slice(out.length - TOOL_ENTRY_LIMIT) : out;
}

/** The tool calls of a history answer (its "toolcall" and "toolresult" blocks), finished. */
export function toolsOfHistory(content: unknown, runId: string, sessionKey: string): ToolEntry[] {
  if (!Array.isArray(content)) return [];
  const out: ToolEntry[] = [];
  for (const raw of content) {
    const b = obj(raw);
    if (!b || typeof b.id !== "string") continue;
    if (b.type === "toolcall") {
      out.push({
        toolCallId: b.id,
        runId,
        sessionKey,
        name: typeof b.name === "string" ? b.name : "tool",
        args: b.arguments,
        status: "success",
        startedAt: 0,
        updatedAt: 0,
      });
    } else if (b.type === "toolresult") {
      const call = out.find((t) => t.toolCallId === b.id);
      if (!call) continue;
      call.output = renderToolOutput(typeof b.text === "string" ? b.text : b.content);
      call.status = b.isError === true ? "error" : "success";
    }
  }
  return out;
}

/** Tool calls of one answer from the history and the stream, once each (the stream's state wins). */
export function mergeTools(fromHistory: readonly ToolEntry[] = [], streamed: readonly ToolEntry[] = []): ToolEntry[] {
  const ids = new Set(streamed.map((t) => t.toolCallId));
  return [...fromHistory.filter((t) => !ids.has(t.toolCallId)), ...streamed];
}

export interface Banner {
  text: string;
  lines?: string[];
  /** Cleared this long after it was shown (none: until the next change). */
  clearAfterMs?: number;
}

/** The compaction banner of a "compaction" event; null clears it. */
export function compactionBanner(data: unknown): (Banner & { retrying?: boolean }) | null {
  const d = obj(data);
  if (d?.phase === "start") return { text: "正在压缩上下文以释放 token…" };
  if (d?.phase === "end" && d.completed === true && d.willRetry === true)
    return { text: "压缩完成，正在重试本轮…", retrying: true };
  if (d?.phase === "end" && d.completed === true) return { text: "上下文已压缩", clearAfterMs: 5000 };
  return null;
}

const modelName = (provider: unknown, model: unknown) =>
  typeof model !== "string" || !model ? "?" : typeof provider === "string" && provider ? `${provider}/${model}` : model;

/** The fallback banner of a "fallback" event or a lifecycle fallback phase. */
export function fallbackBanner(data: unknown, cleared: boolean): Banner | null {
  const d = obj(data);
  if (!d) return null;
  const selected = modelName(d.selectedProvider, d.selectedModel);
  const active = modelName(d.activeProvider, d.activeModel);
  const text = cleared ? `已恢复主模型 ${selected}` : `主模型 ${selected} 不可用，已切到 ${active}`;
  const lines: string[] = [];
  if (typeof d.reason === "string" && d.reason) lines.push(`原因: ${d.reason}`);
  if (Array.isArray(d.attempts))
    for (const a of d.attempts.slice(0, 3)) {
      const x = obj(a);
      if (x)
        lines.push(
          `${modelName(x.provider, x.model)}${typeof x.reason === "string" && x.reason ? `: ${x.reason}` : ""}`,
        );
    }
  return { text, lines, clearAfterMs: 8000 };
}

/** What a "lifecycle" event means for the run's placeholder. */
export function lifecycleEnd(data: unknown): { error?: string } | null {
  const d = obj(data);
  if (d?.phase === "end") return {};
  if (d?.phase === "error") return { error: typeof d.error === "string" && d.error ? d.error : "LLM 请求失败" };
  return null;
}

/** The tool calls of an export: "## 🛠 工具调用" with each call and its result. */
export function exportTools(tools: readonly ToolEntry[]): string[] {
  if (tools.length === 0) return [];
  const out = ["## 🛠 工具调用", ""];
  for (const t of tools) {
    out.push(`### 🔧 调用 ${t.name}`, "", "```json", json(t.args ?? {}), "```", "");
    if (t.output) out.push(`### 📦 结果 ${t.name}`, "", "```", t.output, "```", "");
  }
  return out;
}
