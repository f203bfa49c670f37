// A small conversation view over the gateway client: the agent's default
// conversation, its history, streamed answers and a text input. The full
// conversation space (conversations list, offline queue, Markdown, tool
// cards, stores) replaces it; the gateway client and its hook stay.
import { Button, Chip, Select, SelectItem, Textarea } from "@heroui/react";
import { Send } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import type { GatewayEndpoint, GatewayStatus } from "./gateway/client";
import { defaultModel } from "./gateway/userConfig";
import { useGateway } from "./gateway/useGateway";
import { useOpenclawHostBridge, useOpenclawHostContext } from "./host";
import { applyChatEvent, historyMessages, mainSessionKey, type SpaceMessage } from "./space-logic";

const STATUS_TEXT: Record<GatewayStatus, { label: string; color: "success" | "warning" | "default" | "danger" }> = {
  open: { label: "已连接", color: "success" },
  connecting: { label: "连接中", color: "default" },
  reconnecting: { label: "重连中", color: "warning" },
  closed: { label: "未连接", color: "default" },
  error: { label: "连接错误", color: "danger" },
};

const newRunId = () =>
  typeof crypto !== "undefined" && "randomUUID" in crypto
    ? crypto.randomUUID()
    : `${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;

export function ConversationSpace({ endpoint }: { endpoint: GatewayEndpoint }) {
  const host = useOpenclawHostContext();
  const bridge = useOpenclawHostBridge();
  const { client, status, userConfig } = useGateway(endpoint, {
    jwt: () => host.authTokens()?.accessToken,
    invoke: bridge.invoke,
  });
  const slot = (name: string, fallback: string) => host.themeClasses[name] ?? fallback;
  const [agentId, setAgentId] = useState<string | null>(null);
  const [messages, setMessages] = useState<SpaceMessage[]>([]);
  const [input, setInput] = useState("");
  const [sendError, setSendError] = useState("");
  const endRef = useRef<HTMLDivElement>(null);

  const agents = userConfig.agents;
  const agent = agents.find((a) => a.id === agentId) ?? agents[0];
  const model = defaultModel(userConfig.models, userConfig.roles);
  const sessionKey = agent ? mainSessionKey(agent.id) : null;

  useEffect(() => {
    if (!client || !sessionKey) return;
    const offConnect = client.onConnect(() => {
      client
        .call<{ messages?: unknown }>("chat.history", { sessionKey, limit: 200 })
        .then((reply) => setMessages(historyMessages(reply?.messages)))
        .catch(() => setMessages([]));
    });
    const offChat = client.subscribe("chat", (payload) =>
      setMessages((list) => applyChatEvent(list, sessionKey, payload)),
    );
    return () => {
      offConnect();
      offChat();
    };
  }, [client, sessionKey]);

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ block: "end" });
  }, [messages]);

  const send = async () => {
    const text = input.trim();
    if (!text || !client || !sessionKey) return;
    const runId = newRunId();
    setSendError("");
    setInput("");
    setMessages((list) => [
      ...list,
      { id: `user_local_${runId}`, role: "user", text },
      { id: `m_${runId}`, role: "assistant", text: "", runId, streaming: true },
    ]);
    try {
      await client.call("chat.send", { sessionKey, message: text, deliver: false, idempotencyKey: runId });
    } catch (e) {
      setMessages((list) => list.filter((m) => m.id !== `user_local_${runId}` && m.id !== `m_${runId}`));
      setInput(text);
      setSendError(`发送失败: ${(e instanceof Error ? e.message : String(e)).slice(0, 120)}`);
    }
  };

  const pill = STATUS_TEXT[status];
  const shown = useMemo(() => messages.filter((m) => m.text || m.streaming), [messages]);

  return (
    <div className={`flex h-full flex-col ${slot("shell", "bg-zinc-900 text-zinc-100")}`}>
      <div className={`flex items-center gap-3 px-4 py-2 ${slot("toolbar", "border-b border-zinc-700")}`}>
        <span className={`font-semibold ${slot("title", "text-zinc-100")}`}>
          {host.hideBranding ? "运营助手" : "OpenClaw · 运营助手"}
        </span>
        {endpoint.version ? (
          <span className="hidden text-xs text-default-400 md:inline">v{endpoint.version}</span>
        ) : null}
        <div className="ml-auto flex items-center gap-2">
          {agents.length > 1 ? (
            <Select
              aria-label="Agent"
              size="sm"
              className="w-48"
              selectedKeys={agent ? [agent.id] : []}
              onSelectionChange={(keys) => setAgentId(String([...keys][0] ?? ""))}
            >
              {agents.map((a) => (
                <SelectItem key={a.id}>{String(a.name ?? a.id)}</SelectItem>
              ))}
            </Select>
          ) : agent ? (
            <Chip size="sm" variant="flat" aria-label="Agent">
              {String(agent.name ?? agent.id)}
            </Chip>
          ) : null}
          {model ? (
            <Chip size="sm" variant="bordered" aria-label="Model">
              {model.displayName ?? model.id}
            </Chip>
          ) : null}
          <Chip size="sm" color={pill.color} variant="dot" data-testid="gateway-status" data-status={status}>
            {pill.label}
          </Chip>
        </div>
      </div>
      <div className="flex-1 overflow-y-auto px-4 py-3" role="log" aria-label="对话消息">
        {shown.length === 0 ? (
          <p className="mt-8 text-center text-sm text-default-400">
            {userConfig.loaded && !agent ? "未授权任何 Agent" : "向运营助手提问,例如“现在有多少批次?”"}
          </p>
        ) : (
          shown.map((m) => (
            <div key={m.id} className={`my-2 flex ${m.role === "user" ? "justify-end" : "justify-start"}`}>
              <div
                data-role={m.role}
                className={`max-w-[75%] whitespace-pre-wrap rounded-2xl px-3 py-2 text-sm ${
                  m.role === "user"
                    ? slot("userBubble", "bg-zinc-700 text-white")
                    : m.role === "error"
                      ? slot("errorBubble", "bg-red-950 text-red-300")
                      : slot("assistantBubble", "bg-zinc-800 text-zinc-100")
                }`}
              >
                {m.text || "…"}
              </div>
            </div>
          ))
        )}
        <div ref={endRef} />
      </div>
      {sendError ? <p className="px-4 text-xs text-danger">{sendError}</p> : null}
      <div className={`flex items-end gap-2 p-3 ${slot("inputBox", "border-t border-zinc-700")}`}>
        <Textarea
          aria-label="消息"
          placeholder="输入消息,Enter 发送"
          minRows={1}
          maxRows={6}
          value={input}
          onValueChange={setInput}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void send();
            }
          }}
        />
        <Button
          isIconOnly
          aria-label="发送"
          className={slot("sendButton", "bg-zinc-100 text-zinc-900")}
          isDisabled={status !== "open" || !sessionKey || !input.trim()}
          onPress={() => void send()}
        >
          <Send size={16} />
        </Button>
      </div>
    </div>
  );
}
