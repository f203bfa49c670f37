import { describe, expect, it, vi } from "vitest";
import { chatBatcher } from "./streamBatch";
import { exportMarkdown, historyEntries, messagesReducer, viewEntries, type ChatMessage } from "./messages";
import {
  applyToolEvent,
  compactionBanner,
  fallbackBanner,
  lifecycleEnd,
  mergeTools,
  renderToolOutput,
  TOOL_ENTRY_LIMIT,
  TOOL_OUTPUT_LIMIT,
  type ToolEntry,
} from "./toolStream";

const KEY = "agent:ops:main";
const ev = (data: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  runId: "r1",
  sessionKey: KEY,
  stream: "tool",
  data,
  ...extra,
});
const text = (t: string) => ({ content: [{ type: "text", text: t }] });

describe("tool stream", () => {
  it("follows a call from start to result, keyed by its id", () => {
    let list: readonly ToolEntry[] = [];
    list = applyToolEvent(list, ev({ phase: "start", toolCallId: "c1", name: "q", args: { n: 1 } }), KEY, 10);
    expect(list).toMatchObject([{ toolCallId: "c1", runId: "r1", name: "q", args: { n: 1 }, status: "running" }]);
    list = applyToolEvent(list, ev({ phase: "update", toolCallId: "c1", partialResult: text("half") }), KEY, 20);
    expect(list[0]).toMatchObject({ output: "half", status: "running", args: { n: 1 }, updatedAt: 20 });
    list = applyToolEvent(list, ev({ phase: "result", toolCallId: "c1", result: text("done") }), KEY, 30);
    expect(list[0]).toMatchObject({ output: "done", status: "success", startedAt: 10 });
    const failed = applyToolEvent(list, ev({ phase: "result", toolCallId: "c1", result: "x", isError: true }), KEY, 40);
    expect(failed[0]!.status).toBe("error");
  });

  it.each([
    ["no call id", ev({ phase: "start", name: "q" })],
    ["another conversation", ev({ phase: "start", toolCallId: "c1" }, { sessionKey: "agent:ops:other" })],
    ["another stream", ev({ phase: "start", toolCallId: "c1" }, { stream: "lifecycle" })],
    ["an unknown phase", ev({ phase: "later", toolCallId: "c1" })],
    ["no data", { runId: "r1", sessionKey: KEY, stream: "tool" }],
  ])("ignores an event with %s", (_name, payload) => {
    const list: readonly ToolEntry[] = [];
    expect(applyToolEvent(list, payload, KEY, 1)).toBe(list);
  });

  it("keeps the latest 50 calls", () => {
    let list: readonly ToolEntry[] = [];
    for (let i = 0; i <= TOOL_ENTRY_LIMIT; i++)
      list = applyToolEvent(list, ev({ phase: "start", toolCallId: `c${i}`, name: "q" }), KEY, i);
    expect(list).toHaveLength(TOOL_ENTRY_LIMIT);
    expect(list[0]!.toolCallId).toBe("c1");
    expect(list.at(-1)!.toolCallId).toBe(`c${TOOL_ENTRY_LIMIT}`);
  });

  it.each([
    [
      "text blocks joined by newlines",
      { content: [text("a").content[0], { type: "image" }, text("b").content[0]] },
      "a\nb",
    ],
    ["a plain text", "plain", "plain"],
    ["an object's text", { text: "t" }, "t"],
    ["anything else as JSON", { rows: 2 }, '{\n  "rows": 2\n}'],
    ["nothing", undefined, ""],
  ])("renders %s", (_name, value, want) => {
    expect(renderToolOutput(value)).toBe(want);
  });

  it("cuts output over 120,000 characters and says how much was shown", () => {
    const out = renderToolOutput("x".repeat(TOOL_OUTPUT_LIMIT + 5));
    expect(out.startsWith("x".repeat(TOOL_OUTPUT_LIMIT))).toBe(true);
    expect(out).toContain(`共 ${TOOL_OUTPUT_LIMIT + 5} 字符,显示前 ${TOOL_OUTPUT_LIMIT} 字符`);
  });

  it("reads the calls of a history answer and merges them with the stream once each", () => {
    const [answer] = historyEntries([
      {
        id: "m_r1",
        role: "assistant",
        runId: "r1",
        content: [
          { type: "toolcall", id: "c1", name: "q", arguments: { n: 1 } },
          { type: "toolresult", id: "c1", name: "q", text: "ok" },
          { type: "toolresult", id: "orphan", name: "q", text: "ignored" },
          { type: "toolcall", id: "c2", name: "w", arguments: {} },
          { type: "toolresult", id: "c2", name: "w", text: "boom", isError: true },
          { type: "text", text: "答复" },
        ],
      },
    ]);
    expect(answer!.content).toBe("答复");
    expect(answer!.tools!.map((t) => [t.toolCallId, t.output, t.status])).toEqual([
      ["c1", "ok", "success"],
      ["c2", "boom", "error"],
    ]);
    const live = applyToolEvent([], ev({ phase: "start", toolCallId: "c2", name: "w" }), KEY, 1);
    expect(mergeTools(answer!.tools, live).map((t) => `${t.toolCallId}:${t.status}`)).toEqual([
      "c1:success",
      "c2:running",
    ]);
    // An answer that is only tool calls still shows.
    const toolsOnly: ChatMessage = { id: "m_x", role: "assistant", content: "", tools: answer!.tools! };
    expect(viewEntries([toolsOnly]).entries).toHaveLength(1);
  });
});

describe("agent banners and run ends", () => {
  it.each([
    [{ phase: "start" }, "正在压缩上下文以释放 token…", undefined],
    [{ phase: "end", completed: true, willRetry: true }, "压缩完成，正在重试本轮…", undefined],
    [{ phase: "end", completed: true }, "上下文已压缩", 5000],
    [{ phase: "end", completed: false }, null, undefined],
  ])("compaction %j", (data, text, clearAfter) => {
    const b = compactionBanner(data);
    expect(b?.text ?? null).toBe(text);
    expect(b?.clearAfterMs).toBe(clearAfter);
  });

  it("names the models of a fallback as provider/model with the reason and at most 3 attempts", () => {
    const data = {
      selectedProvider: "p",
      selectedModel: "big",
      activeProvider: "q",
      activeModel: "small",
      reason: "429",
      attempts: [1, 2, 3, 4].map((i) => ({ provider: "p", model: `m${i}`, reason: "down" })),
    };
    expect(fallbackBanner(data, false)).toEqual({
      text: "主模型 p/big 不可用，已切到 q/small",
      lines: ["原因: 429", "p/m1: down", "p/m2: down", "p/m3: down"],
      clearAfterMs: 8000,
    });
    expect(fallbackBanner(data, true)!.text).toBe("已恢复主模型 p/big");
  });

  it.each([
    [{ phase: "end" }, {}],
    [{ phase: "error", error: "quota" }, { error: "quota" }],
    [{ phase: "error" }, { error: "LLM 请求失败" }],
    [{ phase: "start" }, null],
  ])("lifecycle %j", (data, want) => {
    expect(lifecycleEnd(data)).toEqual(want);
  });

  const placeholder = (content: string): ChatMessage => ({
    id: "m_r1",
    role: "assistant",
    content,
    runId: "r1",
    streaming: true,
    pendingSince: 1,
  });
  it.each([
    ["an empty placeholder goes", [placeholder("")], undefined, []],
    ["a started answer is finished", [placeholder("半")], undefined, ["assistant:半:done"]],
    ["an error is added", [placeholder("")], "quota", ["error:quota:done"]],
    [
      "an error is not said twice",
      [{ id: "err_r1_3", role: "error", content: "x" } as ChatMessage],
      "y",
      ["error:x:done"],
    ],
  ])("run end: %s", (_name, list, error, want) => {
    const out = messagesReducer(list, { type: "run-end", runId: "r1", error });
    expect(out.map((m) => `${m.role}:${m.content}:${m.streaming ? "streaming" : "done"}`)).toEqual(want);
  });

  it("exports the tool calls after the messages", () => {
    const [tool] = applyToolEvent(
      applyToolEvent([], ev({ phase: "start", toolCallId: "c1", name: "q", args: { n: 1 } }), KEY, 1),
      ev({ phase: "result", toolCallId: "c1", result: text("42") }),
      KEY,
      2,
    );
    const md = exportMarkdown("t", KEY, [{ id: "a", role: "assistant", content: "答" }], [tool!]);
    expect(md).toContain(
      '## 🛠 工具调用\n\n### 🔧 调用 q\n\n```json\n{\n  "n": 1\n}\n```\n\n### 📦 结果 q\n\n```\n42\n```',
    );
    expect(md.indexOf("## 🤖 助手")).toBeLessThan(md.indexOf("## 🛠 工具调用"));
  });
});

describe("streamed events per frame", () => {
  it("holds the latest delta of each run until the frame; other events apply what is held first", () => {
    let frame: (() => void) | null = null;
    vi.stubGlobal("requestAnimationFrame", (f: () => void) => ((frame = f), 1));
    vi.stubGlobal("cancelAnimationFrame", () => (frame = null));
    const seen: string[] = [];
    const b = chatBatcher(KEY, (a) => {
      const p = (a as { payload: { runId: string; state: string; n?: number } }).payload;
      seen.push(`${p.runId}:${p.state}${p.n ?? ""}`);
    });
    b.handle({ runId: "r1", state: "delta", n: 1 });
    b.handle({ runId: "r1", state: "delta", n: 2 });
    b.handle({ runId: "r2", state: "delta", n: 1 });
    expect(seen).toEqual([]);
    frame!();
    expect(seen).toEqual(["r1:delta2", "r2:delta1"]);
    b.handle({ runId: "r1", state: "delta", n: 3 });
    b.handle({ runId: "r1", state: "final" });
    expect(seen.slice(2)).toEqual(["r1:delta3", "r1:final"]);
    // Leaving the conversation drops what is held.
    b.handle({ runId: "r3", state: "delta", n: 1 });
    b.cancel();
    expect(frame).toBeNull();
    expect(seen).toHaveLength(4);
  });
});
