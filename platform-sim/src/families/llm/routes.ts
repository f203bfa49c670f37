// The platform's LLM endpoint in the OpenAI chat-completions form, as far as
// the console uses it: a short title for a conversation. The stand-in model
// answers with the start of the user's question in corner brackets (real
// models like to quote), so callers must clean what they get. Members who may
// use the assistant may call it.
//
//   POST /platform/llm/openai/v1/chat/completions   { model, messages, max_tokens, temperature, stream }
import { requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject } from "../../http.ts";

/** The stand-in title of a "用户:…\n\n助手:…" prompt. */
export function standInTitle(prompt: string): string {
  const question = /用户[:：]([\s\S]*?)(?:\n\n助手[:：]|$)/.exec(prompt)?.[1] ?? prompt;
  const words = question.replace(/[\s?？!！。,，:：、]+/g, "");
  return `「${[...words].slice(0, 10).join("")}」`;
}

export function register(api: SimApp, ctx: SimContext): void {
  // Used by the operations assistant: its members' scope.
  api.post("/platform/llm/openai/v1/chat/completions", requireScope("quorin:agent:act"), async (c) => {
    const body = await readJsonObject(c);
    const messages = Array.isArray(body.messages) ? body.messages : [];
    if (typeof body.model !== "string" || !body.model) fail(400, "model required");
    if (body.stream === true) fail(400, "streaming is not offered here");
    const user = messages.find(
      (m): m is { role: string; content: string } =>
        !!m && typeof m === "object" && (m as { role?: unknown }).role === "user",
    );
    if (!user || typeof user.content !== "string") fail(400, "a user message is required");
    return c.json({
      id: `chatcmpl-${ctx.store.nextId("llm")}`,
      object: "chat.completion",
      model: body.model,
      choices: [
        { index: 0, message: { role: "assistant", content: standInTitle(user.content) }, finish_reason: "stop" },
      ],
    });
  });
}
