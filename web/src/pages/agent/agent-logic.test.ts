import { describe, expect, it } from "vitest";
import { argLabel, argValue, sentence, statusChip, toolLabel } from "./approvals-logic";
import { defaultModel, invocableSkills } from "./gateway/userConfig";
import { failureHint, phaseText, progressPercent, progressSizes, selectView } from "./runtime-logic";
import { applyChatEvent, historyMessages, mainSessionKey, type SpaceMessage } from "./space-logic";

describe("approval sentences and labels", () => {
  it.each([
    ["quorin_issue_codes", { count: 500, prefix: "A1" }, "将发码 500 个(号段 A1)"],
    ["quorin_issue_codes", { quantity: 3 }, "将发码 3 个"],
    ["quorin_issue_codes", {}, "将发码 ? 个"],
    ["quorin_bind_token", { token: "T1", skuId: "S9", url: "https://x" }, "将把码 T1 绑定到 S9"],
    ["quorin_bind_token", { token: "T1" }, "将把码 T1 绑定到 ?"],
    ["quorin_void_code", { tokens: ["A", "B"] }, '将作废码 ["A","B"]'],
    ["quorin_create_campaign", { name: "春季" }, "将创建活动「春季」"],
    ["quorin_tag_profile", { profileId: "p1" }, "将给画像 p1 打标"],
    ["quorin_query_code", {}, "将执行「查码」"],
    ["custom_tool", {}, "将执行「custom_tool」"],
  ])("%s %j → %s", (tool, args, text) => {
    expect(sentence(tool, args)).toBe(text);
  });

  it.each([
    [toolLabel("quorin_tag_profile"), "画像打标"],
    [toolLabel("x_tool"), "x_tool"],
    [argLabel("item_id"), "商品"],
    [argLabel("targetUrl"), "目标链接"],
    [argLabel("other"), "other"],
    [argValue({ a: 1 }), '{"a":1}'],
    [argValue(5), "5"],
  ])("%s is %s", (got, want) => {
    expect(got).toBe(want);
  });

  it.each([
    ["pending", "待审批", "warning"],
    ["approved", "已通过", "success"],
    ["executed", "已执行", "success"],
    ["done", "已执行", "success"],
    ["rejected", "已驳回", "danger"],
    ["failed", "failed", "default"],
  ])("status %s shows %s in %s", (status, label, color) => {
    expect(statusChip(status)).toEqual({ label, color });
  });
});

describe("runtime view", () => {
  const base = { hasToken: true, error: null, state: "idle", endpoint: null, progress: null };
  const ep = { ws_url: "ws://x", token: "t" };
  it.each([
    [{ ...base, hasToken: false, error: "x" }, "signed-out"],
    [{ ...base, error: "boom", state: "running", endpoint: ep }, "failed"],
    [{ ...base, state: "failed" }, "failed"],
    [{ ...base, state: "running", endpoint: ep }, "space"],
    [{ ...base, state: "running" }, "preparing"],
    [{ ...base, state: "downloading", progress: { phase: "manifest" } }, "progress"],
    [{ ...base, state: "warming-up" }, "preparing"],
  ])("%j → %s", (v, view) => {
    expect(selectView(v)).toBe(view);
  });

  const MB = 1024 * 1024;
  it.each([
    [{ phase: "manifest" }, "拉取版本清单", null, null],
    [{ phase: "downloading", downloaded: MB, total: 4 * MB }, "下载中 25%", 25, "1.0 / 4.0 MB"],
    [{ phase: "downloading", downloaded: 5 * MB, total: 4 * MB }, "下载中 100%", 100, "5.0 / 4.0 MB"],
    [{ phase: "downloading", downloaded: 10 }, "下载中 0%", null, null],
    [{ phase: "verifying" }, "校验完整性", null, null],
    [{ phase: "extracting" }, "解压", null, null],
    [{ phase: "done" }, "就绪", null, null],
    [{ phase: "warming" }, "warming", null, null],
  ])("%j shows %s", (p, text, percent, sizes) => {
    expect(phaseText(p)).toBe(text);
    expect(p.phase === "downloading" ? progressPercent(p) : null).toBe(percent);
    expect(progressSizes(p)).toBe(sizes);
  });

  it.each([
    ["quorin API 404: Not Found", "💡 manifest 端点未注册或无可用版本"],
    ["cannot get /manifest", "💡 manifest 端点未注册或无可用版本"],
    ["connect ECONNREFUSED 127.0.0.1:4200", "💡 连接被拒"],
    ["TypeError: fetch failed", "💡 连接被拒"],
    ["Command get_openclaw_status not found", null],
  ])("%s hints %s", (error, title) => {
    expect(failureHint(error)?.title ?? null).toBe(title);
  });
});

describe("user configuration", () => {
  const models = [
    { id: "a", defaultForRoles: ["viewer"] },
    { id: "b", defaultForRoles: ["owner", "admin"] },
    { id: "c" },
  ];
  it.each([
    [["admin"], "b"],
    [["viewer", "owner"], "a"],
    [["nobody"], "a"],
    [[], "a"],
  ])("roles %j pick model %s", (roles, id) => {
    expect(defaultModel(models, roles)?.id).toBe(id);
  });
  it("has no default without models", () => {
    expect(defaultModel([], ["owner"])).toBeUndefined();
  });

  it("keeps only skills the user may invoke", () => {
    expect(
      invocableSkills([
        { skillKey: "a", name: "A", userInvocable: true, eligible: true },
        { skillKey: "b", name: "B", userInvocable: true, eligible: true, disabled: true },
        { skillKey: "c", name: "C", userInvocable: true, eligible: false },
        { skillKey: "d", name: "D", userInvocable: true, blockedByAllowlist: true },
        { skillKey: "e", name: "E", userInvocable: true, blockedByAgentFilter: true },
        { skillKey: "f", name: "F" },
      ]),
    ).toEqual([
      { id: "a", name: "A", enabled: true },
      { id: "b", name: "B", enabled: false },
      { id: "c", name: "C", enabled: false },
    ]);
  });
});

describe("streamed answers", () => {
  const key = mainSessionKey("Quorin-Ops");
  const ev = (state: string, runId: string, text?: string, extra: object = {}) => ({
    sessionKey: key,
    runId,
    state,
    ...(text === undefined ? {} : { message: { role: "assistant", content: [{ type: "text", text }] } }),
    ...extra,
  });
  const run = (events: unknown[], start: SpaceMessage[] = []) =>
    events.reduce<SpaceMessage[]>((list, e) => applyChatEvent(list, key, e), start);

  it("keys the default conversation in lower case", () => {
    expect(key).toBe("agent:quorin-ops:main");
  });

  it.each([
    ["a final alone is one finished message", [ev("final", "r", "hi")], [["assistant", "hi", false]]],
    [
      "deltas replace, final finishes",
      [ev("delta", "r", "h"), ev("delta", "r", "hi"), ev("final", "r", "hi!")],
      [["assistant", "hi!", false]],
    ],
    ["an empty delta changes nothing", [ev("delta", "r", "")], []],
    ["another conversation is ignored", [{ ...ev("final", "r", "x"), sessionKey: "other" }], []],
    [
      "an error adds one error entry",
      [ev("delta", "r", "a"), ev("error", "r", undefined, { errorMessage: "boom" }), ev("error", "r")],
      [
        ["assistant", "a", false],
        ["error", "boom", undefined],
      ],
    ],
    ["an aborted empty answer disappears", [ev("delta", "r", ""), ev("aborted", "r")], []],
  ])("%s", (_name, events, want) => {
    expect(run(events).map((m) => [m.role, m.text, m.streaming])).toEqual(want);
  });

  it("an empty placeholder finished with no text is dropped", () => {
    const placeholder: SpaceMessage = { id: "m_r", role: "assistant", text: "", runId: "r", streaming: true };
    expect(run([ev("final", "r", "")], [placeholder])).toEqual([]);
  });

  it("reads history entries with their text blocks", () => {
    expect(
      historyMessages([
        { id: "u1", role: "user", content: [{ type: "text", text: "q" }] },
        { role: "assistant", runId: "r", content: "a" },
        { role: "system", content: "x" },
        null,
      ]),
    ).toEqual([
      { id: "u1", role: "user", text: "q", runId: undefined },
      { id: "m_r", role: "assistant", text: "a", runId: "r" },
    ]);
  });
});
