import { describe, expect, it } from "vitest";
import {
  exportMarkdown,
  isHiddenEntry,
  messagesReducer,
  titleHint,
  userBefore,
  viewEntries,
  type ChatMessage,
  type MessageAction,
} from "./messages";
import { enqueue, flushQueue, isDue, newQueued, retryDead, QUEUE_LIMIT, type QueuedMessage } from "./queue";
import {
  droppedText,
  isSafePathId,
  isSafeSlug,
  safeDecodeUri,
  scopePrefix,
  spaceStorage,
  tokenSubject,
} from "./storage";

const K = "agent:ops:main";
const text = (t: string) => ({ role: "assistant", content: [{ type: "text", text: t }] });
const chat = (payload: Record<string, unknown>): MessageAction => ({
  type: "chat",
  sessionKey: K,
  payload: { sessionKey: K, runId: "r1", ...payload },
});
const run = (start: ChatMessage[], ...actions: MessageAction[]) => actions.reduce(messagesReducer, start);
const brief = (list: ChatMessage[]) =>
  list.map((m) => `${m.role}:${m.content}${m.streaming ? "~" : ""}${m.aborted ? "!" : ""}${m.queued ? "⏳" : ""}`);
const placeholder: MessageAction = { type: "placeholder", runId: "r1", now: 1 };

describe("message reducer", () => {
  it.each<[string, MessageAction[], string[]]>([
    [
      "deltas replace the run's text",
      [chat({ state: "delta", message: text("He") }), chat({ state: "delta", message: text("Hello") })],
      ["assistant:Hello~"],
    ],
    ["an empty delta changes nothing", [placeholder, chat({ state: "delta", message: text("") })], ["assistant:~"]],
    ["a first event final appears finished", [chat({ state: "final", message: text("Done") })], ["assistant:Done"]],
    [
      "final keeps the streamed text when it has none",
      [chat({ state: "delta", content: "abc" }), chat({ state: "final" })],
      ["assistant:abc"],
    ],
    ["an empty placeholder and an empty final disappear", [placeholder, chat({ state: "final" })], []],
    [
      "aborted with text is kept, marked",
      [chat({ state: "delta", message: text("par") }), chat({ state: "aborted" })],
      ["assistant:par!"],
    ],
    ["aborted while empty drops the placeholder", [placeholder, chat({ state: "aborted" })], []],
    [
      "error adds one error entry, never twice",
      [placeholder, chat({ state: "error", errorMessage: "boom" }), chat({ state: "error", seq: 2 })],
      ["error:boom"],
    ],
    ["error without a text", [chat({ state: "error" })], ["error:unknown error"]],
    [
      "another session's event is ignored",
      [{ type: "chat", sessionKey: K, payload: { sessionKey: "x", runId: "r", state: "final", content: "no" } }],
      [],
    ],
  ])("%s", (_name, actions, want) => {
    expect(brief(run([], ...actions))).toEqual(want);
  });

  it("merges history with local user messages without duplicates, the queued marker included", () => {
    const local: ChatMessage[] = [
      { id: "user_local_1_aaaa", role: "user", content: "sent already", queued: true },
      { id: "user_local_2_bbbb", role: "user", content: "only here" },
    ];
    const history = [
      { id: "u1", role: "user", content: [{ type: "text", text: " sent already " }] },
      { id: "a1", role: "assistant", content: [{ type: "text", text: "reply" }] },
      { role: "custom", display: false, content: "internal" },
    ];
    const after = run(local, { type: "history", raw: history, edits: { a1: "edited reply" } });
    expect(brief(after)).toEqual([
      "user: sent already ",
      "assistant:edited reply",
      "system:internal",
      "user:only here",
    ]);
    expect(viewEntries(after).entries.map((e) => e.message.content)).not.toContain("internal");
  });

  it("edits, regenerate lookup and sent marks", () => {
    const list: ChatMessage[] = [
      { id: "user_local_1", role: "user", content: "q", queued: true },
      { id: "m_r0", role: "assistant", content: "a" },
    ];
    expect(userBefore(list, "m_r0")?.id).toBe("user_local_1");
    expect(userBefore(list, "user_local_1")).toBeNull();
    const after = run(
      list,
      { type: "edit", id: "user_local_1", content: "q2" },
      { type: "sent", ids: ["user_local_1"] },
    );
    expect(brief(after)).toEqual(["user:q2", "assistant:a"]);
  });
});

describe("view rules", () => {
  it.each<[ChatMessage, boolean]>([
    [{ id: "1", role: "user", content: "[OpenClaw heartbeat poll] ping" }, true],
    [{ id: "2", role: "assistant", content: "HEARTBEAT_OK." }, true],
    [{ id: "3", role: "assistant", content: "heartbeat_ok" }, true],
    [{ id: "4", role: "assistant", content: "HEARTBEAT_OKAY" }, false],
    [{ id: "5", role: "assistant", content: "[assistant turn failed before producing content]" }, true],
    [{ id: "6", role: "system", content: "x", hidden: true }, true],
    [{ id: "7", role: "user", content: "hello" }, false],
  ])("hidden %j → %s", (m, hidden) => expect(isHiddenEntry(m)).toBe(hidden));

  it("collapses repeats and keeps the last 200", () => {
    const same = (i: number): ChatMessage => ({ id: `a${i}`, role: "assistant", content: "same  text" });
    expect(viewEntries([same(1), same(2), { ...same(3), content: "same text" }]).entries.map((e) => e.repeat)).toEqual([
      3,
    ]);
    const many = Array.from({ length: 250 }, (_, i): ChatMessage => ({ id: `m${i}`, role: "user", content: `t${i}` }));
    const view = viewEntries(many);
    expect([view.entries.length, view.hiddenCount, view.entries[0]!.message.content]).toEqual([200, 50, "t50"]);
  });

  it.each([
    ["```js\n# 查一下批次", "查一下批次"],
    ["\n\n> - 问题", "问题"],
    ["一".repeat(31), `${"一".repeat(30)}…`],
    ["```", ""],
  ])("title hint of %j", (input, want) => expect(titleHint(input)).toBe(want));

  it("exports Markdown", () => {
    const md = exportMarkdown("", K, [
      { id: "1", role: "user", content: "q" },
      { id: "2", role: "assistant", content: "a", aborted: true },
      { id: "3", role: "error", content: "bad" },
    ]);
    expect(md).toBe(`# OpenClaw 会话 ${K}\n\n## 🧑 用户\n\nq\n\n## 🤖 助手(已中止)\n\na\n\n> ⚠️ 错误: bad\n`);
  });
});

describe("offline queue", () => {
  const q = (attempts: number, lastErrorAt?: number): QueuedMessage => ({
    ...newQueued(K, "m", "idem", 0),
    attempts,
    ...(lastErrorAt === undefined ? {} : { lastErrorAt }),
  });

  it.each([
    [0, undefined, 0, true],
    [1, 1000, 1999, false],
    [1, 1000, 2000, true],
    [2, 0, 1999, false],
    [3, 0, 5000, true],
    [4, 0, 14999, false],
    [5, 0, 29999, false],
    [9, 0, 30000, true],
  ])("attempts %i, error at %s, now %i → due %s", (attempts, at, now, due) => {
    expect(isDue(q(attempts, at), now)).toBe(due);
  });

  it("refuses the 51st message", () => {
    const full = Array.from({ length: QUEUE_LIMIT }, (_, i) => newQueued(K, `m${i}`, `k${i}`, i));
    expect(enqueue(full, newQueued(K, "x", "kx", 99))).toBeNull();
    expect(enqueue(full.slice(1), newQueued(K, "x", "kx", 99))).toHaveLength(QUEUE_LIMIT);
  });

  it("retries with the original key, dead-letters after five failures and retries from there", async () => {
    let now = 0;
    const keys: string[] = [];
    let state = { queue: [newQueued(K, "hello", "idem-1", 0)], dead: [] as QueuedMessage[] };
    for (let pass = 0; pass < 5; pass++) {
      const r = await flushQueue(
        state.queue,
        state.dead,
        async (m) => {
          keys.push(m.idempotencyKey);
          throw new Error("x".repeat(300));
        },
        () => now,
      );
      state = { queue: r.queue, dead: r.dead };
      now += 30_000;
    }
    expect(keys).toEqual(Array(5).fill("idem-1"));
    expect(state.queue).toEqual([]);
    expect(state.dead[0]).toMatchObject({ attempts: 5, message: "hello" });
    expect(state.dead[0]!.lastErrorMessage).toHaveLength(240);
    const back = retryDead(state.queue, state.dead, state.dead[0]!.id)!;
    expect([back.queue[0]!.attempts, back.queue[0]!.idempotencyKey, back.dead.length]).toEqual([0, "idem-1", 0]);
    const sent = await flushQueue(
      back.queue,
      back.dead,
      async () => undefined,
      () => now,
    );
    expect([sent.sent.length, sent.queue.length]).toEqual([1, 0]);
  });

  it("skips messages not yet due and keeps order", async () => {
    const waiting = { ...newQueued(K, "a", "ka", 0), attempts: 1, lastErrorAt: 100 };
    const fresh = newQueued(K, "b", "kb", 0);
    const r = await flushQueue(
      [waiting, fresh],
      [],
      async () => undefined,
      () => 500,
    );
    expect([r.queue.map((m) => m.message), r.sent.map((m) => m.message)]).toEqual([["a"], ["b"]]);
  });
});

describe("local keys and outside input", () => {
  it("keeps one user's keys apart from another's", () => {
    const mem = new Map<string, string>();
    const store = {
      getItem: (k: string) => mem.get(k) ?? null,
      setItem: (k: string, v: string) => void mem.set(k, v),
      removeItem: (k: string) => void mem.delete(k),
    };
    const alice = spaceStorage(store, scopePrefix("alice", "org1"));
    const bob = spaceStorage(store, scopePrefix("bob", "org1"));
    const aliceElsewhere = spaceStorage(store, scopePrefix("alice", "org2"));
    alice.writeJson(alice.key("queue", K), [1]);
    expect(bob.readJson(bob.key("queue", K), [])).toEqual([]);
    expect(aliceElsewhere.readJson(aliceElsewhere.key("queue", K), [])).toEqual([]);
    expect(alice.readJson(alice.key("queue", K), [])).toEqual([1]);
    alice.writeJson(alice.key("queue", K), []);
    expect(mem.size).toBe(0);
    mem.set(alice.key("draft", K), "{not json");
    expect(alice.readJson(alice.key("draft", K), [])).toEqual([]);
  });

  it("reads the subject of a token, and nothing from garbage", () => {
    const payload = btoa(JSON.stringify({ sub: "u-7" })).replace(/=+$/, "");
    expect(tokenSubject(`h.${payload}.s`)).toBe("u-7");
    expect(tokenSubject("h.%%%.s")).toBe("");
    expect(tokenSubject(undefined)).toBe("");
  });

  it.each([
    ["file:///tmp/a%20b.txt", "'/tmp/a b.txt' "],
    ["file:///tmp/bad%E0%A4%A.txt", "'/tmp/bad%E0%A4%A.txt' "],
    ["it's\n\n  second ", "'it'\\''s' 'second' "],
    ["   ", ""],
  ])("dropped %j", (raw, want) => expect(droppedText(raw)).toBe(want));

  it("decoding never throws", () => expect(safeDecodeUri("%")).toBe("%"));

  it.each([
    ["abc", true, true],
    ["a.b-c_1", true, true],
    [".", false, false],
    ["..", false, false],
    ["a/b", false, false],
    ["", false, false],
    ["..x", true, false],
    ["%2e%2e", false, false],
  ])("id %j: path id %s, slug %s", (id, pathOk, slugOk) => {
    expect([isSafePathId(id), isSafeSlug(id)]).toEqual([pathOk, slugOk]);
  });
});
