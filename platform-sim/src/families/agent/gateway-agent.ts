// The `agent` events of a run on the stand-in gateway: lifecycle start and
// end around the answer, and the tool the agent called (start with its
// arguments, one partial update, the result). A few phrases ask for the
// other streams the console shows as banners: "压缩上下文" a compaction,
// "备用模型" a model fallback.
import type { Reply, ToolUse } from "./assistant.ts";

type Json = Record<string, unknown>;

export interface StoredToolUse extends ToolUse {
  id: string;
}

const textResult = (text: string) => ({ content: [{ type: "text", text }] });

/** The tool calls of a reply, with the ids the events and the history carry. */
export function toolUsesOf(runId: string, reply: Reply): StoredToolUse[] {
  return reply.tool ? [{ ...reply.tool, id: `call_${runId}_1` }] : [];
}

/** Events sent before the answer streams, and after it is final. */
export function runEvents(
  runId: string,
  sessionKey: string,
  message: string,
  tools: readonly StoredToolUse[],
  now: () => number,
): { before: Json[]; after: Json[] } {
  let seq = 0;
  const ev = (stream: string, data: Json): Json => ({ runId, sessionKey, seq: ++seq, ts: now(), stream, data });
  const before: Json[] = [ev("lifecycle", { phase: "start" })];
  if (/压缩上下文|compact context/i.test(message)) {
    before.push(ev("compaction", { phase: "start" }));
    before.push(ev("compaction", { phase: "end", completed: true, willRetry: false }));
  }
  if (/备用模型|fallback model/i.test(message)) {
    before.push(
      ev("fallback", {
        selectedProvider: "platform-sim",
        selectedModel: "sim-pro",
        activeProvider: "platform-sim",
        activeModel: "sim-lite",
        reason: "rate limited",
        attempts: [{ provider: "platform-sim", model: "sim-pro", reason: "429 rate limited" }],
      }),
    );
  }
  for (const t of tools) {
    before.push(ev("tool", { phase: "start", toolCallId: t.id, name: t.name, args: t.args }));
    before.push(ev("tool", { phase: "update", toolCallId: t.id, name: t.name, partialResult: textResult("查询中…") }));
    before.push(
      ev("tool", {
        phase: "result",
        toolCallId: t.id,
        name: t.name,
        result: textResult(JSON.stringify(t.result, null, 2)),
        isError: t.isError === true,
      }),
    );
  }
  return { before, after: [ev("lifecycle", { phase: "end" })] };
}

/** History content blocks of a stored answer: its tool calls and results, then the text. */
export function historyBlocks(text: string, tools: readonly StoredToolUse[] = []): Json[] {
  return [
    ...tools.flatMap((t) => [
      { type: "toolcall", id: t.id, name: t.name, arguments: t.args },
      {
        type: "toolresult",
        id: t.id,
        name: t.name,
        text: JSON.stringify(t.result, null, 2),
        isError: t.isError === true,
      },
    ]),
    { type: "text", text },
  ];
}

/** "生成长文:N" / "generate:N" asks for an answer of N characters of Markdown, streamed in 500-character steps. */
export function generatedAnswer(message: string): { text: string; parts: string[] } | null {
  const m = /^(?:生成长文|generate)[:：]\s*(\d{1,7})$/i.exec(message.trim());
  if (!m) return null;
  const size = Math.min(1_000_000, Number(m[1]));
  const pieces: string[] = [];
  let length = 0;
  for (let i = 1; length < size; i++) {
    const piece = [
      `## 第 ${i} 节 批次说明`,
      "",
      `批次 **B${i}** 共有 ${i * 100} 个码,其中 \`${i * 7}\` 个已激活,扫码率 ${(i % 97) + 1}%。`,
      "",
      `- 号段 A${i % 10}:已发放`,
      `- 号段 C${i % 10}:待审批`,
      "",
      "```ts",
      `const batch${i} = { id: "B${i}", count: ${i * 100} };`,
      "```",
      "",
      "| 指标 | 数值 |",
      "| --- | --- |",
      `| 扫码 | ${i * 13} |`,
      "",
      "",
    ].join("\n");
    pieces.push(piece);
    length += piece.length;
  }
  const text = pieces.join("").slice(0, size);
  const parts: string[] = [];
  for (let i = 500; i < text.length; i += 500) parts.push(text.slice(0, i));
  parts.push(text);
  return { text, parts };
}
