import { describe, expect, it } from "vitest";
import { ATTACHMENT_LIMIT, dataUrlBase64, refusal, uploadedTokens, uploadToken, type Attachment } from "./attachments";
import { filterPalette } from "./CommandPalette";
import {
  BUILTIN_COMMANDS,
  findCommand,
  matchCommands,
  mergeCommands,
  parseFast,
  parseThink,
  parseVerbose,
  reportedCommands,
  splitCommand,
} from "./commands";
import { insertAt, insertMention, mentionCandidates, mentionQuery } from "./mentions";
import { pinnedMessages, togglePin } from "./pins";
import { checkpointsOf } from "./SessionRow";
import { pickerEntries } from "./ConversationPicker";
import { adoptedDraft } from "./useInputSync";
import { cleanTitle, firstExchange, mayAutoTitle, titleRequest } from "./titles";
import type { ChatMessage } from "./messages";

describe("slash commands", () => {
  const reply = {
    commands: [
      { name: "summary", description: "总结", category: "session", args: [{ name: "style" }] },
      { name: "/model", description: "runtime's own", category: "model" },
      { name: "abort", description: "alias of a built-in" },
      { name: "audit-log", category: "ops" },
      { name: "bad name" },
      { description: "no name" },
      { name: "summary", description: "twice" },
    ],
  };

  it("adds the runtime's commands unless a built-in (or its alias) has the name; unknown categories count as tools", () => {
    const merged = mergeCommands(reportedCommands(reply));
    expect(merged.slice(0, BUILTIN_COMMANDS.length)).toEqual(BUILTIN_COMMANDS);
    expect(merged.slice(BUILTIN_COMMANDS.length).map((c) => [c.name, c.category, c.args ?? "", c.local])).toEqual([
      ["/summary", "session", "[style]", false],
      ["/audit-log", "tools", "", false],
    ]);
    expect(findCommand(merged, "/model")?.description).toBe("查看或切换模型");
    expect(mergeCommands(reportedCommands({ commands: "x" }))).toEqual(BUILTIN_COMMANDS);
  });

  it.each<[string, string[]]>([
    ["/", BUILTIN_COMMANDS.map((c) => c.name)],
    ["/ex", ["/export"]],
    ["/exp", ["/export"]],
    ["/ab", ["/stop"]],
    ["/COM", ["/compact", "/help"]],
    ["/export now", []],
    ["hello /", []],
  ])("the menu for %j", (input, want) => {
    expect(matchCommands(BUILTIN_COMMANDS, input).map((c) => c.name)).toEqual(want);
  });

  it("finds commands by alias and splits the arguments", () => {
    expect(findCommand(BUILTIN_COMMANDS, "/abort")?.name).toBe("/stop");
    expect(findCommand(BUILTIN_COMMANDS, "/export-session")?.name).toBe("/export");
    expect(findCommand(BUILTIN_COMMANDS, "/commands")?.name).toBe("/help");
    expect(splitCommand("  /Think   high  ")).toEqual(["/think", "high"]);
    expect(splitCommand("/steer 先查批次\n再汇总")).toEqual(["/steer", "先查批次\n再汇总"]);
  });

  it.each<[string, string | null, string | boolean | null]>([
    ["off", "off", false],
    ["false", "off", null],
    ["no", "off", null],
    ["0", "off", null],
    ["full", "full", null],
    ["all", "full", null],
    ["everything", "full", null],
    ["on", "on", true],
    ["minimal", "on", null],
    ["TRUE", "on", null],
    ["yes", "on", null],
    ["1", "on", null],
    ["loud", null, null],
    ["", null, "status"],
    ["status", null, "status"],
  ])("verbose and fast %j", (arg, verbose, fast) => {
    expect(parseVerbose(arg)).toBe(verbose);
    expect(parseFast(arg)).toBe(fast);
  });

  it("accepts only low, medium and high as think levels", () => {
    expect(["low", "Medium", " high ", "max", ""].map(parseThink)).toEqual(["low", "medium", "high", null, null]);
  });
});

describe("conversation titles", () => {
  const msg = (role: ChatMessage["role"], content: string, more: Partial<ChatMessage> = {}): ChatMessage => ({
    id: `${role}-${content}`,
    role,
    content,
    ...more,
  });

  it.each<[string, string, string | undefined, boolean]>([
    ["", "agent:a:main", undefined, true],
    ["agent:a:main", "agent:a:main", undefined, true],
    ["新对话", "agent:a:main", undefined, true],
    ["现在有多少批次?", "k", "现在有多少批次?", true],
    ["我起的名字", "k", "现在有多少批次?", false],
    ["已有标题", "k", undefined, false],
  ])("title %j of %j (hint %j) may be replaced: %j", (title, key, hint, want) => {
    expect(mayAutoTitle(title, key, hint)).toBe(want);
  });

  it("waits for the first user text and the first finished answer", () => {
    expect(firstExchange([msg("user", "问"), msg("assistant", "答", { streaming: true })])).toBeNull();
    expect(firstExchange([msg("user", "排队", { queued: true }), msg("assistant", "答")])).toBeNull();
    expect(
      firstExchange([msg("system", "note"), msg("user", "问"), msg("assistant", "答"), msg("user", "再问")]),
    ).toEqual({ user: "问", answer: "答" });
  });

  it("asks with 800 characters of each side and no streaming", () => {
    const body = titleRequest("sim-pro", "问".repeat(900), "答".repeat(900));
    expect(body).toMatchObject({ model: "sim-pro", max_tokens: 40, temperature: 0.3, stream: false });
    expect(body.messages[1]!.content).toBe(`用户:${"问".repeat(800)}\n\n助手:${"答".repeat(800)}`);
  });

  it.each<[unknown, string]>([
    [{ choices: [{ message: { content: "「批次 查询」" } }] }, "批次 查询"],
    [{ choices: [{ message: { content: '  "Batch   overview\n today"  ' } }] }, "Batch overview today"],
    [{ choices: [{ message: { content: "【" + "长".repeat(50) + "】" } }] }, "长".repeat(40)],
    [{ choices: [] }, ""],
    [{ choices: [{ message: { content: 42 } }] }, ""],
    [null, ""],
  ])("cleans %j", (reply, want) => {
    expect(cleanTitle(reply)).toBe(want);
  });
});

describe("attachments", () => {
  it.each<[string, number, string | null]>([
    ["image/png", 10, null],
    ["audio/mpeg", 10, null],
    ["video/mp4", ATTACHMENT_LIMIT, null],
    ["application/pdf", 1, null],
    ["text/markdown", 1, null],
    ["application/json", 1, null],
    ["application/zip", 1, "不支持的 MIME: application/zip"],
    ["", 1, "不支持的 MIME: (未知)"],
    ["image/png", 60 * 1024 * 1024, "超过 50 MB 上限"],
    ["video/mp4", ATTACHMENT_LIMIT + 1, "超过 50 MB 上限"],
  ])("%s of %d bytes", (type, size, want) => {
    expect(refusal({ type, size })).toBe(want);
  });

  it("needs a token in the upload reply and sends only uploaded tokens", () => {
    expect(uploadToken({ token: "t1" })).toBe("t1");
    expect(() => uploadToken({})).toThrow("server 未返回 token");
    expect(() => uploadToken(null)).toThrow("server 未返回 token");
    expect(dataUrlBase64("data:text/plain;base64,aGk=")).toBe("aGk=");
    const a = (status: Attachment["status"], token?: string): Attachment => ({
      id: status,
      filename: "f",
      mime: "text/plain",
      size: 1,
      status,
      ...(token ? { token } : {}),
    });
    expect(uploadedTokens([a("uploaded", "t1"), a("failed"), a("uploading"), a("uploaded", "t2")])).toEqual([
      "t1",
      "t2",
    ]);
  });
});

describe("mentions, palette, pins and checkpoints", () => {
  const agents = [{ id: "quorin-ops", name: "运营助手" }];
  const skills = [
    { id: "quorin-codes", name: "码平台查询", enabled: true },
    { id: "batch-daily-report", name: "批次日报", enabled: true },
  ];

  it.each<[string, number, string | null]>([
    ["问 @quo", 6, "quo"],
    ["@", 1, ""],
    ["mail a@b.c-d_e", 14, "b.c-d_e"],
    ["@quo 后面", 8, null],
    ["@quo", 2, "q"],
    ["no at", 5, null],
  ])("the mention typed in %j at %d", (text, cursor, want) => {
    expect(mentionQuery(text, cursor)).toBe(want);
  });

  it("lists agents and skills by id or name and inserts the id with a space", () => {
    expect(mentionCandidates(agents, skills, "QUORIN").map((c) => `${c.kind}:${c.id}`)).toEqual([
      "agent:quorin-ops",
      "skill:quorin-codes",
    ]);
    expect(mentionCandidates(agents, skills, "日报").map((c) => c.id)).toEqual(["batch-daily-report"]);
    const many = Array.from({ length: 12 }, (_, i) => ({ id: `s${i}`, name: "x" }));
    expect(mentionCandidates([], many, "")).toHaveLength(8);
    expect(insertMention("请 @qu 看看", 5, "quorin-codes")).toEqual({ text: "请 @quorin-codes  看看", cursor: 16 });
    expect(insertAt("abcdef", 2, 4, "XY")).toEqual({ text: "abXYef", cursor: 4 });
    expect(insertAt("ab", 9, 9, "!")).toEqual({ text: "ab!", cursor: 3 });
  });

  it("filters the palette on label, hint and group", () => {
    const items = [
      { id: "1", group: "视图", label: "技能商店", run: () => undefined },
      { id: "2", group: "命令", label: "/compact", hint: "压缩上下文", run: () => undefined },
    ];
    expect(filterPalette(items, "").map((i) => i.id)).toEqual(["1", "2"]);
    expect(filterPalette(items, "压缩").map((i) => i.id)).toEqual(["2"]);
    expect(filterPalette(items, "视图").map((i) => i.id)).toEqual(["1"]);
    expect(filterPalette(items, "COMPACT").map((i) => i.id)).toEqual(["2"]);
  });

  it("toggles pins and lists the pinned messages present, in pin order", () => {
    expect(togglePin(["a"], "b")).toEqual(["a", "b"]);
    expect(togglePin(["a", "b"], "a")).toEqual(["b"]);
    const list: ChatMessage[] = [
      { id: "a", role: "user", content: "A" },
      { id: "b", role: "assistant", content: "B" },
    ];
    expect(pinnedMessages(list, ["b", "gone", "a"]).map((m) => m.id)).toEqual(["b", "a"]);
  });

  it.each<[string | null, string | null, string, string | null]>([
    ["k", "另一窗口的草稿", "", "另一窗口的草稿"],
    ["k", "另一窗口的草稿", "正在输入", null],
    ["other", "x", "", null],
    ["k", null, "", null],
  ])("a storage change of %j to %j with the input %j adopts %j", (key, newValue, input, want) => {
    expect(adoptedDraft({ key, newValue }, "k", input)).toBe(want);
  });

  it("lists at most 8 conversations in the picker, newest first", () => {
    const sessions = Array.from({ length: 12 }, (_, i) => ({ key: `k${i}`, updatedAt: i, label: ` L${i} ` }));
    const entries = pickerEntries({
      sessions: [...sessions, { label: "no key" }, { sessionKey: "s", updatedAt: "2020-01-01" }],
    });
    expect(entries.map((e) => e.key)).toEqual(["s", "k11", "k10", "k9", "k8", "k7", "k6", "k5"]);
    expect(entries[1]!.label).toBe("L11");
    expect(pickerEntries(null)).toEqual([]);
  });

  it("reads checkpoints, skipping entries without an id", () => {
    expect(
      checkpointsOf({ checkpoints: [{ id: "c1", createdAt: 5, messageCount: 6 }, { checkpointId: "c2" }, {}, 7] }),
    ).toEqual([{ id: "c1", createdAt: 5, messageCount: 6 }, { id: "c2" }]);
    expect(checkpointsOf({})).toEqual([]);
  });
});
