// The conversation space's input features against the simulator's stand-in
// gateway over a real socket: slash commands and the palette, titles, pins,
// feedback, attachments and mentions.
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signedInSim, renderPage, type PageSim } from "@/test/renderPage";
import { startStandInGateway } from "@/test/standInGateway";
import { currentAccessToken, currentOrgId } from "@/session";
import { scopePrefix, tokenSubject } from "./storage";
import { ConversationSpace } from "../ConversationSpace";
import { GatewayClient, type GatewayEndpoint } from "../gateway/client";
import { deviceIdentity } from "../gateway/device";
import { OpenclawHostBridgeProvider, OpenclawHostContextProvider, pageHostContext } from "../host";

let sim: PageSim;
let gateway: Awaited<ReturnType<typeof startStandInGateway>>;
const peers: GatewayClient[] = [];

beforeEach(async () => {
  sim = await signedInSim();
  gateway = await startStandInGateway(sim);
});
afterEach(async () => {
  for (const p of peers.splice(0)) p.stop();
  await gateway.close();
});

const bridge = { invoke: async () => null, listen: async () => () => undefined };

async function openSpace() {
  const user = userEvent.setup();
  const view = renderPage(
    <OpenclawHostContextProvider value={pageHostContext}>
      <OpenclawHostBridgeProvider value={bridge}>
        <ConversationSpace endpoint={gateway.endpoint} />
        <Toaster />
      </OpenclawHostBridgeProvider>
    </OpenclawHostContextProvider>,
    "/agent",
  );
  await waitFor(() => expect(screen.getByTestId("gateway-status")).toHaveAttribute("data-status", "open"));
  await waitFor(() => expect(screen.getByRole("combobox", { name: "Agent" })).toHaveValue("quorin-ops"));
  return { user, ...view };
}

/** A second client of the same gateway, to read what the page left there. */
async function peer(endpoint: GatewayEndpoint = gateway.endpoint) {
  const c = new GatewayClient({ endpoint, identity: deviceIdentity, jwt: currentAccessToken });
  peers.push(c);
  c.start();
  await new Promise<void>((resolve) => c.onConnect(resolve));
  return c;
}

const input = () => screen.getByRole("textbox", { name: "消息" });
const log = () => screen.getByRole("log", { name: "对话消息" });
const notes = () =>
  within(log())
    .queryAllByTestId("message")
    .filter((m) => m.dataset.role === "system")
    .map((m) => m.textContent ?? "");

async function send(user: ReturnType<typeof userEvent.setup>, text: string) {
  await user.clear(input());
  await user.type(input(), text);
  await user.keyboard("{Enter}");
}

describe("slash commands and the palette", () => {
  it("offers the runtime's commands in the menu, completes with Tab, and runs the page's own", async () => {
    const { user } = await openSpace();
    await user.type(input(), "/su");
    const menu = await screen.findByRole("listbox", { name: "命令" });
    expect(
      within(menu)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([expect.stringContaining("/summary")]);
    await user.keyboard("{Tab}");
    expect(input()).toHaveValue("/summary ");
    expect(screen.queryByRole("listbox", { name: "命令" })).not.toBeInTheDocument();

    await send(user, "/think extreme");
    await waitFor(() => expect(notes()).toContain("无效的思考强度: extreme(可选 low、medium、high)"));
    await send(user, "/think high");
    await waitFor(() => expect(notes()).toContain("思考强度已设为 high"));
    expect(window.localStorage.getItem("openclaw:think")).toBe("high");
    await send(user, "/compact");
    await waitFor(() => expect(notes()).toContain("Compaction skipped: too few messages to compact"));
    const record = (await (await peer()).call<{ sessions: Record<string, unknown>[] }>("sessions.list", {})).sessions;
    expect(record.find((s) => s.key === "agent:quorin-ops:main")?.thinkingLevel).toBe("high");

    // A command the page does not handle goes to the agent as text.
    await send(user, "/summary");
    await waitFor(() =>
      expect(
        within(log())
          .getAllByTestId("message")
          .some((m) => m.dataset.role === "user" && m.textContent === "/summary"),
      ).toBe(true),
    );

    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    const palette = await screen.findByRole("dialog", { name: "命令面板" });
    await user.type(within(palette).getByRole("textbox", { name: "搜索命令" }), "技能商店");
    await user.keyboard("{Enter}");
    expect(screen.queryByRole("dialog", { name: "命令面板" })).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "技能商店" })).toHaveAttribute("aria-pressed", "true");
  });

  it("reports commands that need the gateway while it is not open", async () => {
    const { user } = await openSpace();
    await act(async () => gateway.close());
    await waitFor(() => expect(screen.getByTestId("gateway-status")).not.toHaveAttribute("data-status", "open"));
    await send(user, "/compact");
    await waitFor(() =>
      expect(notes()).toContain("Cannot run `/compact`: Control UI is not connected to the Gateway."),
    );
    expect(input()).toHaveValue("");
    // /new needs no gateway: a new conversation, with the note in it.
    await send(user, "/new");
    await waitFor(() => expect(notes()).toEqual(["Starting new session..."]));
    expect(screen.getByRole("button", { name: "选择会话" })).toHaveTextContent(/^未命名 · #/);
  });
});

describe("titles, pins and feedback", () => {
  it("titles a conversation from the platform LLM after its first exchange, and a rename wins over it", async () => {
    // The default conversation already holds an exchange: it is titled on open.
    const before = await peer();
    await before.call("chat.send", {
      sessionKey: "agent:quorin-ops:main",
      message: "复述:旧问题",
      idempotencyKey: "r0",
    });
    const { user } = await openSpace();
    const sidebar = screen.getByRole("complementary", { name: "会话列表" });
    expect(await within(sidebar).findByText("复述旧问题")).toBeInTheDocument();
    // A new conversation is titled from its own exchange, not the previous one's.
    await user.click(screen.getByRole("button", { name: "新对话" }));
    await send(user, "复述:现在有多少批次?");
    // The first line is the stopgap title; the model's (cleaned of its quotes) replaces it.
    await waitFor(() => expect(within(sidebar).getByText("复述现在有多少批次")).toBeInTheDocument());
    expect(sim.count("POST", "/api/v1/platform/llm/openai/v1/chat/completions")).toBe(2);
    const c = before;
    const labels = async () =>
      (await c.call<{ sessions: { key: string; label?: string }[] }>("sessions.list", {})).sessions.map((s) => s.label);
    await waitFor(async () => expect(await labels()).toContain("复述现在有多少批次"));

    const row = within(sidebar).getByText("复述现在有多少批次").closest("li")!;
    await user.click(within(row as HTMLElement).getByRole("button", { name: "重命名" }));
    const field = within(row as HTMLElement).getByRole("textbox", { name: "会话名称" });
    await user.clear(field);
    await user.type(field, "批次盘点{Escape}");
    expect(within(sidebar).getByText("复述现在有多少批次")).toBeInTheDocument();
    await user.click(within(row as HTMLElement).getByRole("button", { name: "重命名" }));
    await user.clear(within(row as HTMLElement).getByRole("textbox", { name: "会话名称" }));
    await user.type(within(row as HTMLElement).getByRole("textbox", { name: "会话名称" }), "批次盘点{Enter}");
    expect(await within(sidebar).findByText("批次盘点")).toBeInTheDocument();
    await waitFor(async () => expect(await labels()).toContain("批次盘点"));
    // A second answer asks the model no more.
    await send(user, "复述:再来");
    await waitFor(() => expect(within(log()).getAllByText("再来").length).toBeGreaterThan(0));
    expect(sim.count("POST", "/api/v1/platform/llm/openai/v1/chat/completions")).toBe(2);

    // The picker row's menu lists the latest conversations and switches to one.
    await user.click(screen.getByRole("button", { name: "选择会话" }));
    const recent = await screen.findByRole("menu", { name: "最近会话" });
    expect(
      within(recent)
        .getAllByRole("menuitem")
        .map((m) => m.textContent),
    ).toEqual(["批次盘点", "复述旧问题"]);
    await user.click(within(recent).getByRole("menuitem", { name: "复述旧问题" }));
    expect(screen.getByRole("button", { name: "选择会话" })).toHaveTextContent("复述旧问题");
    await waitFor(() => expect(within(log()).getAllByText("旧问题").length).toBeGreaterThan(0));
  });

  it("pins a message above the list and sends feedback on an answer", async () => {
    const { user } = await openSpace();
    await send(user, "复述:要固定的回答");
    const answer = await waitFor(() => {
      const m = within(log())
        .getAllByTestId("message")
        .find((x) => x.dataset.role === "assistant" && x.textContent?.includes("要固定的回答"));
      expect(m).toBeDefined();
      return m!;
    });
    await user.click(within(answer).getByRole("button", { name: "固定" }));
    const pinned = screen.getByLabelText("固定消息");
    expect(pinned).toHaveTextContent("要固定的回答");
    expect(pinned).toHaveTextContent("↑ 固定消息 / 历史 ↓");
    expect(screen.getByLabelText("固定消息数")).toHaveTextContent("1");

    await user.click(within(answer).getByRole("button", { name: "没帮助" }));
    const form = within(answer).getByRole("group", { name: "反馈" });
    await user.click(within(form).getByLabelText("不准确"));
    await user.type(within(form).getByRole("textbox", { name: "反馈说明" }), "数字不对");
    await user.click(within(form).getByRole("button", { name: "提交" }));
    expect(await screen.findByText("已记录反馈")).toBeInTheDocument();
    const c = await peer();
    const fb = await c.call<{ feedback: unknown[] }>("chat.feedback.list", { sessionKey: "agent:quorin-ops:main" });
    expect(fb.feedback).toEqual([
      expect.objectContaining({ rating: "down", comment: "数字不对", categories: ["inaccurate"] }),
    ]);
    await user.click(within(answer).getByRole("button", { name: "取消固定" }));
    expect(screen.queryByLabelText("固定消息")).not.toBeInTheDocument();
  });
});

describe("checkpoints", () => {
  it("shows where the history was compacted, and restores the checkpoint after confirmation", async () => {
    const c = await peer();
    const key = "agent:quorin-ops:main";
    for (const [i, word] of ["甲", "乙", "丙"].entries()) {
      await c.call("chat.send", { sessionKey: key, message: `复述:${word}`, idempotencyKey: `ck${i}` });
      await new Promise<void>((resolve) => {
        const off = c.subscribe("chat", (p) => {
          const e = p as { runId?: string; state?: string };
          if (e.runId !== `ck${i}` || e.state !== "final") return;
          off();
          resolve();
        });
      });
    }
    await c.call("sessions.compact", { key });
    const { user } = await openSpace();
    const divider = await screen.findByRole("separator", { name: "已压缩历史" });
    expect(divider).toHaveAttribute("title", expect.stringContaining("更早的对话已折叠到压缩 checkpoint"));
    const userTexts = () =>
      within(log())
        .queryAllByTestId("message")
        .filter((m) => m.dataset.role === "user")
        .map((m) => m.textContent);
    await waitFor(() => expect(userTexts()).toEqual(["复述:丙"]));

    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    const row = screen.getByRole("complementary", { name: "会话列表" }).querySelector(`li[data-session="${key}"]`)!;
    await user.click(within(row as HTMLElement).getByRole("button", { name: "checkpoints" }));
    const list = await within(row as HTMLElement).findByRole("list", { name: "压缩 checkpoint" });
    expect(list).toHaveTextContent("6 条");
    await user.click(within(list).getByRole("button", { name: "恢复" }));
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(userTexts()).toEqual(["复述:丙"]);
    await user.click(within(list).getByRole("button", { name: "恢复" }));
    await waitFor(() => expect(userTexts()).toEqual(["复述:甲", "复述:乙", "复述:丙"]));
    expect(screen.queryByRole("separator", { name: "已压缩历史" })).not.toBeInTheDocument();
  });
});

describe("attachments and mentions", () => {
  it("refuses a file over 50 MB or of another type without uploading it, and sends an uploaded one with the message", async () => {
    const { user } = await openSpace();
    const big = new File(["x"], "huge.png", { type: "image/png" });
    Object.defineProperty(big, "size", { value: 60 * 1024 * 1024 });
    const zip = new File(["PK"], "a.zip", { type: "application/zip" });
    const text = new File(["批次清单"], "list.txt", { type: "text/plain" });
    await user.upload(screen.getByLabelText("选择附件"), [big, zip, text]);
    const tray = screen.getByRole("list", { name: "附件" });
    const item = (name: string) => within(tray).getByText(name).closest("li")!;
    expect(item("huge.png")).toHaveTextContent("超过 50 MB 上限");
    expect(item("a.zip")).toHaveTextContent("不支持的 MIME: application/zip");
    await waitFor(() => expect(item("list.txt")).toHaveAttribute("data-status", "uploaded"));
    expect(item("huge.png")).toHaveAttribute("data-status", "failed");

    await send(user, "复述:看附件");
    await waitFor(() =>
      expect(
        within(log())
          .getAllByTestId("message")
          .some((m) => m.dataset.role === "assistant" && m.textContent?.includes("已收到附件:list.txt")),
      ).toBe(true),
    );
    // Sent attachments leave the tray.
    expect(screen.queryByRole("list", { name: "附件" })).not.toBeInTheDocument();
  });

  it("adopts a draft another window saved only while the input is empty", async () => {
    await openSpace();
    // The default conversation is active.
    await waitFor(() => expect(screen.getByRole("button", { name: "选择会话" })).toHaveTextContent("新对话"));
    // The local key of this user, organisation and conversation.
    const key = `${scopePrefix(tokenSubject(currentAccessToken()), currentOrgId())}openclaw:draft:agent:quorin-ops:main`;
    // The picker names the default conversation before the gateway has opened
    // it; until then a change has no conversation to go to, so it is told again.
    await waitFor(() => {
      act(() => void window.dispatchEvent(new StorageEvent("storage", { key, newValue: "另一窗口写的" })));
      expect(input()).toHaveValue("另一窗口写的");
    });
    act(() => void window.dispatchEvent(new StorageEvent("storage", { key, newValue: "又改了" })));
    expect(input()).toHaveValue("另一窗口写的");
  });

  it("completes a mention of a skill with the keyboard", async () => {
    const { user } = await openSpace();
    await user.type(input(), "请用 @quorin-c");
    const list = await screen.findByRole("listbox", { name: "提及" });
    expect(
      within(list)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([expect.stringContaining("@quorin-codes")]);
    await user.keyboard("{Enter}");
    expect(input()).toHaveValue("请用 @quorin-codes ");
    expect(screen.queryByRole("listbox", { name: "提及" })).not.toBeInTheDocument();
    // Nothing was sent by that Enter.
    expect(within(log()).queryAllByTestId("message")).toHaveLength(0);
  });
});
