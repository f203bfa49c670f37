// Slash commands: the built-in list, the runtime's own (from
// `commands.list`) merged in, the menu's matching, and the argument rules of
// /think, /fast and /verbose.

export type CommandCategory = "session" | "model" | "agents" | "tools";

export interface SlashCommand {
  /** With the leading "/". */
  name: string;
  description: string;
  category: CommandCategory;
  args?: string;
  /** Handled by the page (else sent to the agent as text). */
  local: boolean;
  /** Needs an open gateway and an active conversation. */
  needsGateway: boolean;
  aliases?: string[];
}

const c = (
  name: string,
  description: string,
  category: CommandCategory,
  more: Partial<Omit<SlashCommand, "name" | "description" | "category">> = {},
): SlashCommand => ({ name, description, category, local: true, needsGateway: true, ...more });

export const BUILTIN_COMMANDS: readonly SlashCommand[] = [
  c("/new", "新建会话", "session", { needsGateway: false }),
  c("/reset", "重置会话(由 Agent 处理)", "session", { local: false, needsGateway: false }),
  c("/clear", "清空聊天记录", "session"),
  c("/stop", "停止当前回答", "session", { aliases: ["/abort"] }),
  c("/compact", "压缩上下文", "session"),
  c("/export", "导出 Markdown", "session", { needsGateway: false, aliases: ["/export-session"] }),
  c("/model", "查看或切换模型", "model", { args: "[name]" }),
  c("/think", "思考强度", "model", { args: "[low|medium|high]" }),
  c("/fast", "快速模式", "model", { args: "[status|on|off]" }),
  c("/verbose", "输出详细程度", "model", { args: "[on|full|off]" }),
  c("/agents", "列出 Agent", "agents", { needsGateway: false }),
  c("/focus", "专注模式", "agents", { needsGateway: false }),
  c("/unfocus", "退出专注模式", "agents", { needsGateway: false }),
  c("/kill", "中止某个 Agent 的运行", "agents", { args: "<agent>" }),
  c("/steer", "向正在进行的回答追加指示", "agents", { args: "<message>" }),
  c("/redirect", "改变当前运行的方向", "agents", { args: "<message>" }),
  c("/help", "命令列表", "tools", { needsGateway: false, aliases: ["/commands"] }),
  c("/status", "连接与会话状态", "tools", { needsGateway: false }),
  c("/usage", "本会话的 token 用量", "tools"),
  c("/trace", "打开日志", "tools", { needsGateway: false }),
  c("/tools", "可用技能", "tools", { needsGateway: false }),
  c("/skill", "调用技能", "tools", { args: "<skill> [args]", local: false }),
  c("/tts", "朗读(由 Agent 处理)", "tools", { local: false, needsGateway: false }),
];

const CATEGORIES: readonly CommandCategory[] = ["session", "model", "agents", "tools"];

/** The runtime's commands as slash commands (categories outside the four count as tools). */
export function reportedCommands(reply: unknown): SlashCommand[] {
  const list = reply && typeof reply === "object" ? (reply as { commands?: unknown }).commands : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((raw): SlashCommand[] => {
    if (!raw || typeof raw !== "object") return [];
    const r = raw as Record<string, unknown>;
    const bare = typeof r.name === "string" ? r.name.trim().replace(/^\/+/, "") : "";
    if (!bare || /\s/.test(bare)) return [];
    const category = CATEGORIES.find((k) => k === r.category) ?? "tools";
    const args = Array.isArray(r.args)
      ? r.args
          .map((a) => (a && typeof a === "object" ? (a as { name?: unknown }).name : a))
          .filter((a): a is string => typeof a === "string")
          .map((a) => `[${a}]`)
          .join(" ")
      : "";
    return [
      {
        name: `/${bare}`,
        description: typeof r.description === "string" ? r.description : "",
        category,
        ...(args ? { args } : {}),
        local: false,
        needsGateway: false,
      },
    ];
  });
}

/** Built-ins first; reported commands whose name (or alias) a built-in holds are left out. */
export function mergeCommands(reported: readonly SlashCommand[]): SlashCommand[] {
  const taken = new Set(BUILTIN_COMMANDS.flatMap((b) => [b.name, ...(b.aliases ?? [])]));
  const seen = new Set<string>();
  const extra = reported.filter((r) => !taken.has(r.name) && !seen.has(r.name) && seen.add(r.name));
  return [...BUILTIN_COMMANDS, ...extra];
}

/** The command a name stands for (aliases included). */
export function findCommand(list: readonly SlashCommand[], name: string): SlashCommand | null {
  const n = name.toLowerCase();
  return list.find((x) => x.name === n || x.aliases?.includes(n)) ?? null;
}

/** The menu's entries while the input is a command name being typed ("/" and no space yet). */
export function matchCommands(list: readonly SlashCommand[], input: string): SlashCommand[] {
  if (!input.startsWith("/") || /\s/.test(input)) return [];
  const typed = input.toLowerCase();
  return list.filter((x) => x.name.startsWith(typed) || x.aliases?.some((a) => a.startsWith(typed)));
}

/** "/name rest" → ["/name", "rest"]. */
export function splitCommand(text: string): [string, string] {
  const m = /^(\S+)\s*([\s\S]*)$/.exec(text.trim());
  return m ? [m[1]!.toLowerCase(), m[2]!.trim()] : ["", ""];
}

export type ThinkLevel = "low" | "medium" | "high";
export const THINK_LEVELS: readonly ThinkLevel[] = ["low", "medium", "high"];
export const parseThink = (arg: string): ThinkLevel | null =>
  THINK_LEVELS.find((l) => l === arg.trim().toLowerCase()) ?? null;

export type VerboseLevel = "off" | "on" | "full";
const VERBOSE: Record<string, VerboseLevel> = {
  off: "off",
  false: "off",
  no: "off",
  "0": "off",
  full: "full",
  all: "full",
  everything: "full",
  on: "on",
  minimal: "on",
  true: "on",
  yes: "on",
  "1": "on",
};
export const parseVerbose = (arg: string): VerboseLevel | null => VERBOSE[arg.trim().toLowerCase()] ?? null;

/** /fast: "status" (or nothing) asks; "on" / "off" set. */
export function parseFast(arg: string): "status" | boolean | null {
  const a = arg.trim().toLowerCase();
  if (a === "" || a === "status") return "status";
  if (a === "on") return true;
  if (a === "off") return false;
  return null;
}

/** The /help text: one line per command. */
export function helpText(list: readonly SlashCommand[]): string {
  return list
    .map(
      (x) =>
        `${x.name}${x.aliases?.length ? ` (${x.aliases.join(", ")})` : ""}${x.args ? ` ${x.args}` : ""} — ${x.description}`,
    )
    .join("\n");
}
