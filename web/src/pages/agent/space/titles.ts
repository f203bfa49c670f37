// Automatic conversation titles from the platform's LLM: when a conversation
// may get one, the request, and the cleaning of the model's reply.
import type { ChatMessage } from "./messages";

/** Titles the runtime's launcher gives new conversations. */
export const LAUNCHER_TITLES: readonly string[] = ["新对话", "New conversation", "New chat"];

/**
 * Whether a conversation's title may be replaced: empty, its key, the
 * launcher's default, or the stopgap hint this page cut from the first line.
 */
export function mayAutoTitle(title: string, sessionKey: string, hint: string | undefined): boolean {
  const t = title.trim();
  return !t || t === sessionKey || LAUNCHER_TITLES.includes(t) || (hint !== undefined && t === hint);
}

/** The first user text and the first finished answer, or null while either is missing. */
export function firstExchange(list: readonly ChatMessage[]): { user: string; answer: string } | null {
  const user = list.find((m) => m.role === "user" && !m.queued && m.content.trim());
  const answer = list.find((m) => m.role === "assistant" && !m.streaming && m.content.trim());
  return user && answer ? { user: user.content, answer: answer.content } : null;
}

const SYSTEM =
  "为这段对话起一个标题:中文 5 到 12 个字,或英文 3 到 6 个词。不要引号、emoji、解释或换行,只输出标题。" +
  " Title this conversation: 5-12 Chinese characters or 3-6 English words; no quotes, emoji, explanation or line breaks.";

const cut = (s: string, n: number) => [...s].slice(0, n).join("");

/** The chat-completions request for a title. */
export function titleRequest(model: string, user: string, answer: string) {
  return {
    model,
    messages: [
      { role: "system", content: SYSTEM },
      { role: "user", content: `用户:${cut(user, 800)}\n\n助手:${cut(answer, 800)}` },
    ],
    max_tokens: 40,
    temperature: 0.3,
    stream: false,
  };
}

const EDGES = /^[\s"'“”‘’「」『』《》【】()（）[\]<>]+|[\s"'“”‘’「」『』《》【】()（）[\]<>]+$/g;

/** The reply's first choice, quotes, brackets and spaces trimmed, whitespace collapsed, 40 characters. */
export function cleanTitle(reply: unknown): string {
  const choices = reply && typeof reply === "object" ? (reply as { choices?: unknown }).choices : undefined;
  const first: unknown = Array.isArray(choices) ? choices[0] : undefined;
  const message = first && typeof first === "object" ? (first as { message?: unknown }).message : undefined;
  const content = message && typeof message === "object" ? (message as { content?: unknown }).content : undefined;
  if (typeof content !== "string") return "";
  return cut(content.replace(/\s+/g, " ").replace(EDGES, ""), 40).trim();
}
