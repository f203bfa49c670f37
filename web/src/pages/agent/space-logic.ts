// Pure rules of the small conversation view: session keys, history entries
// and the streamed `chat` events (delta replaces the run's text, final
// finishes it, error adds one error entry).
export interface SpaceMessage {
  id: string;
  role: "user" | "assistant" | "error";
  text: string;
  runId?: string;
  streaming?: boolean;
}

export const mainSessionKey = (agentId: string) => `agent:${agentId.toLowerCase()}:main`;

/** The text of a gateway message: its text content blocks, else a plain text content. */
export function messageText(message: unknown): string {
  if (!message || typeof message !== "object") return "";
  const content = (message as { content?: unknown }).content;
  if (typeof content === "string") return content;
  if (!Array.isArray(content)) return "";
  return content
    .filter((b): b is { type: string; text: string } => !!b && typeof b === "object" && typeof b.text === "string")
    .filter((b) => b.type === "text")
    .map((b) => b.text)
    .join("\n");
}

export function historyMessages(raw: unknown): SpaceMessage[] {
  if (!Array.isArray(raw)) return [];
  return raw.flatMap((m, i): SpaceMessage[] => {
    if (!m || typeof m !== "object") return [];
    const r = m as Record<string, unknown>;
    const role = r.role === "user" ? "user" : r.role === "assistant" ? "assistant" : null;
    if (!role) return [];
    const runId = typeof r.runId === "string" ? r.runId : undefined;
    const id = typeof r.id === "string" ? r.id : runId ? `m_${runId}` : `hist_${i}`;
    return [{ id, role, text: messageText(r), runId }];
  });
}

export function applyChatEvent(list: SpaceMessage[], sessionKey: string, payload: unknown): SpaceMessage[] {
  if (!payload || typeof payload !== "object") return list;
  const p = payload as Record<string, unknown>;
  if (p.sessionKey !== sessionKey || typeof p.runId !== "string") return list;
  const runId = p.runId;
  const id = `m_${runId}`;
  const text = messageText(p.message) || (typeof p.content === "string" ? p.content : "");
  const at = list.findIndex((m) => m.id === id);
  const replace = (m: SpaceMessage) => (at >= 0 ? list.map((x, i) => (i === at ? m : x)) : [...list, m]);
  switch (p.state) {
    case "delta":
      if (!text) return list;
      return replace({ id, role: "assistant", text, runId, streaming: true });
    case "final": {
      if (at < 0) return text ? [...list, { id, role: "assistant", text, runId, streaming: false }] : list;
      const old = list[at]!;
      if (!old.text && !text) return list.filter((_, i) => i !== at);
      return replace({ ...old, text: text || old.text, streaming: false });
    }
    case "aborted":
    case "error": {
      let next = list;
      if (at >= 0) {
        const old = list[at]!;
        next = old.text ? replace({ ...old, streaming: false }) : list.filter((_, i) => i !== at);
      }
      if (p.state === "error" && !next.some((m) => m.id === `err_${runId}`)) {
        const reason = typeof p.errorMessage === "string" ? p.errorMessage : text || "unknown error";
        next = [...next, { id: `err_${runId}`, role: "error", text: reason, runId }];
      }
      return next;
    }
    default:
      return list;
  }
}
