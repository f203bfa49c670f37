// What each page-handled slash command does. Commands the page does not
// handle go to the agent as text (the caller sends them).
import type { GatewayClient, GatewayStatus } from "../gateway/client";
import type { AgentInfo, ModelInfo, SkillInfo } from "../gateway/userConfig";
import {
  findCommand,
  helpText,
  parseFast,
  parseThink,
  parseVerbose,
  splitCommand,
  type SlashCommand,
  type ThinkLevel,
} from "./commands";

export interface CommandEnv {
  commands: readonly SlashCommand[];
  client: GatewayClient | null;
  status: GatewayStatus;
  sessionKey: string | null;
  agent: AgentInfo | null;
  agents: readonly AgentInfo[];
  models: readonly ModelInfo[];
  model: ModelInfo | null;
  skills: readonly SkillInfo[];
  think: ThinkLevel;
  streaming: boolean;
  note: (text: string) => void;
  setModel: (id: string) => void;
  setThink: (level: ThinkLevel) => void;
  newConversation: () => void;
  clearView: () => void;
  stop: () => void;
  exportNow: () => void;
  setFocus: (on: boolean) => void;
  openView: (view: string) => void;
  /** A run the page started (its placeholder shows the streamed answer). */
  placeholder: (runId: string) => void;
}

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e)).slice(0, 100);
const modelName = (m: ModelInfo) => (m.provider ? `${m.provider}/${m.id}` : m.id);

/** The session record of a key (settings and counters), or null. */
async function sessionRecord(env: CommandEnv, key: string): Promise<Record<string, unknown> | null> {
  const r = await env.client!.call<{ sessions?: Record<string, unknown>[] }>("sessions.list", {});
  return (r?.sessions ?? []).find((s) => s.key === key || s.sessionKey === key) ?? null;
}

/** Runs a command; false when it is not the page's (then it is sent as text). */
export function runCommand(text: string, env: CommandEnv): boolean {
  const [name, arg] = splitCommand(text);
  const cmd = findCommand(env.commands, name);
  if (!cmd) return false;
  if (cmd.name === "/skill") {
    // Sent to the agent, but only for a skill it has.
    const [id] = arg.split(/\s+/);
    if (!id) return (env.note("用法: /skill <skill> [args]"), true);
    if (!env.skills.some((s) => s.id === id && s.enabled)) return (env.note(`未知或未启用的技能: ${id}`), true);
    return false;
  }
  if (!cmd.local) return false;
  if (cmd.needsGateway) {
    if (env.status !== "open" || !env.client)
      return (env.note(`Cannot run \`${cmd.name}\`: Control UI is not connected to the Gateway.`), true);
    if (!env.sessionKey) return (env.note(`Cannot run \`${cmd.name}\`: no active session.`), true);
  }
  const client = env.client;
  const key = env.sessionKey ?? "";
  const patch = (params: Record<string, unknown>, done: string) =>
    client!
      .call("sessions.patch", { key, ...params })
      .then(() => env.note(done))
      .catch((e: unknown) => env.note(`设置失败: ${errText(e)}`));

  switch (cmd.name) {
    case "/new":
      if (!env.agent) env.note("未授权任何 Agent,无法新建会话。请联系主管申请 Agent 权限。");
      else {
        env.newConversation();
        // After the switch has emptied the list.
        setTimeout(() => env.note("Starting new session..."), 0);
      }
      return true;
    case "/clear":
      client!
        .call("sessions.reset", { key })
        .then(() => {
          env.clearView();
          env.note("Chat history cleared.");
        })
        .catch((e: unknown) => env.note(errText(e)));
      return true;
    case "/stop":
      env.stop();
      return true;
    case "/compact":
      client!
        .call<{ compacted?: boolean; result?: { tokensBefore?: number; tokensAfter?: number }; reason?: string }>(
          "sessions.compact",
          { key },
        )
        .then((r) =>
          env.note(
            r?.compacted
              ? `Context compacted successfully (${r.result?.tokensBefore ?? "?"} → ${r.result?.tokensAfter ?? "?"} tokens)`
              : `Compaction skipped${r?.reason ? `: ${r.reason}` : ""}`,
          ),
        )
        .catch((e: unknown) => env.note(`压缩失败: ${errText(e)}`));
      return true;
    case "/export":
      env.exportNow();
      return true;
    case "/model": {
      if (!arg) {
        const list = env.models.slice(0, 10).map((m) => `- ${modelName(m)}${m.id === env.model?.id ? " ✓" : ""}`);
        env.note(`当前模型: ${env.model ? modelName(env.model) : "—"}\n可用模型:\n${list.join("\n") || "—"}`);
        return true;
      }
      const want = arg.toLowerCase();
      const m = env.models.find(
        (x) =>
          x.id.toLowerCase() === want || modelName(x).toLowerCase() === want || x.displayName?.toLowerCase() === want,
      );
      if (!m) return (env.note(`未知模型: ${arg}`), true);
      env.setModel(m.id);
      void patch({ model: m.id }, `模型已切换为 ${modelName(m)}`);
      return true;
    }
    case "/think": {
      if (!arg) return (env.note(`思考强度: ${env.think}`), true);
      const level = parseThink(arg);
      if (!level) return (env.note(`无效的思考强度: ${arg}(可选 low、medium、high)`), true);
      env.setThink(level);
      void patch({ thinkingLevel: level }, `思考强度已设为 ${level}`);
      return true;
    }
    case "/fast": {
      const v = parseFast(arg);
      if (v === null) return (env.note(`用法: /fast [status|on|off]`), true);
      if (v === "status")
        void sessionRecord(env, key)
          .then((s) => env.note(`快速模式: ${s?.fastMode === true ? "on" : "off"}`))
          .catch((e: unknown) => env.note(errText(e)));
      else void patch({ fastMode: v }, `快速模式已${v ? "开启" : "关闭"}`);
      return true;
    }
    case "/verbose": {
      const v = parseVerbose(arg);
      if (!v) return (env.note(`用法: /verbose [on|full|off]`), true);
      void patch({ verboseLevel: v }, `详细程度已设为 ${v}`);
      return true;
    }
    case "/agents":
      env.note(
        `Agent:\n${env.agents.map((a) => `- ${a.id}${a.name ? ` (${String(a.name)})` : ""}${a.id === env.agent?.id ? " ✓" : ""}`).join("\n") || "—"}`,
      );
      return true;
    case "/focus":
    case "/unfocus":
      env.setFocus(cmd.name === "/focus");
      return true;
    case "/kill": {
      const id = arg.split(/\s+/)[0] ?? "";
      if (!id) return (env.note("用法: /kill <agent>"), true);
      if (!env.agents.some((a) => a.id.toLowerCase() === id.toLowerCase()))
        return (env.note(`未知 Agent: ${id}`), true);
      // The agent's run in the active conversation when it is that agent's, else its default one.
      const own = key.startsWith(`agent:${id.toLowerCase()}:`) ? key : `agent:${id.toLowerCase()}:main`;
      client!
        .call("chat.abort", { sessionKey: own })
        .then(() => env.note(`已中止 ${id} 的运行`))
        .catch((e: unknown) => env.note(errText(e)));
      return true;
    }
    case "/steer":
    case "/redirect": {
      if (!arg) return (env.note(`用法: ${cmd.name} <message>`), true);
      if (cmd.name === "/steer" && !env.streaming) return (env.note("当前没有进行中的回答"), true);
      client!
        .call<{ runId?: string }>("sessions.steer", { key, message: arg })
        .then((r) => {
          if (typeof r?.runId === "string") env.placeholder(r.runId);
        })
        .catch((e: unknown) => env.note(`发送失败: ${errText(e)}`));
      return true;
    }
    case "/help":
      env.note(helpText(env.commands));
      return true;
    case "/status": {
      const skills = env.skills.filter((s) => s.enabled).length;
      const lines = [
        `连接: ${env.status}`,
        `Agent: ${env.agent?.id ?? "—"}`,
        `会话: ${env.sessionKey ?? "—"}`,
        `思考强度: ${env.think}`,
        `模型: ${env.model ? modelName(env.model) : "—"}(共 ${env.models.length} 个)`,
        `技能: ${skills} / ${env.skills.length}`,
      ];
      const show = (verbose: string) =>
        env.note([...lines.slice(0, 4), `详细程度: ${verbose}`, ...lines.slice(4)].join("\n"));
      if (env.status === "open" && env.client && env.sessionKey)
        void sessionRecord(env, env.sessionKey)
          .then((s) => show(typeof s?.verboseLevel === "string" ? s.verboseLevel : "off"))
          .catch(() => show("—"));
      else show("—");
      return true;
    }
    case "/usage":
      void sessionRecord(env, key)
        .then((s) => {
          const n = (k: string) => (typeof s?.[k] === "number" ? (s[k] as number) : 0);
          env.note(
            `本会话用量: 输入 ${n("inputTokens")} · 输出 ${n("outputTokens")} · 合计 ${n("totalTokens")} tokens${
              typeof s?.costUsd === "number" ? ` · $${s.costUsd.toFixed(4)}` : ""
            }`,
          );
        })
        .catch((e: unknown) => env.note(errText(e)));
      return true;
    case "/trace":
      env.openView("logs");
      return true;
    case "/tools": {
      const on = env.skills.filter((s) => s.enabled).map((s) => `- ${s.id}(${s.name})`);
      env.note(`可用技能:\n${on.join("\n") || "—"}`);
      return true;
    }
    default:
      return false;
  }
}
