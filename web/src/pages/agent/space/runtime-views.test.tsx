// The space against the simulator's stand-in gateway on a real socket: tool
// cards inside answers, and the runtime views (approvals, configuration,
// usage, logs, scheduled jobs).
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import { removeFakeBridge } from "@/test/fakeBridge";
import { standInGateway, type StandInGateway } from "@/test/standInGateway";
import { currentAccessToken } from "@/session";
import AgentPage from "../AgentPage";

let sim: PageSim;
let gateway: StandInGateway;
let opened: () => void = () => undefined;

beforeEach(async () => {
  sim = await signedInSim();
  gateway = await standInGateway(sim, currentAccessToken()!);
});
afterEach(async () => {
  removeFakeBridge();
  await gateway.close();
});

async function openSpace() {
  const user = userEvent.setup();
  const view = renderPage(<AgentPage />, "/agent");
  opened = view.unmount;
  await waitFor(() => expect(screen.getByTestId("gateway-status")).toHaveAttribute("data-status", "open"), {
    timeout: 10_000,
  });
  return user;
}

async function ask(user: ReturnType<typeof userEvent.setup>, text: string) {
  const input = screen.getByRole("textbox", { name: "消息" });
  await user.clear(input);
  await user.type(input, `${text}{Enter}`);
}

const answers = () =>
  within(screen.getByRole("log", { name: "对话消息" }))
    .queryAllByTestId("message")
    .filter((m) => m.dataset.role === "assistant");

describe("tool cards", () => {
  it("shows the tool an answer used inside it, hides the cards with the toggle and reads them from the history", async () => {
    const user = await openSpace();
    await ask(user, "现在有多少批次?");
    await waitFor(() => expect(answers().some((a) => /当前共有 \d+ 个批次/.test(a.textContent ?? ""))).toBe(true));
    const answer = answers().find((a) => /当前共有/.test(a.textContent ?? ""))!;
    const card = await within(answer).findByTestId("tool-card");
    expect(card).toHaveTextContent("quorin_query_batches");
    await waitFor(() => expect(card).toHaveAttribute("data-status", "success"));
    expect(within(card).getByTestId("tool-output")).toHaveTextContent(/"batches": \d+/);

    // A failed call is marked as such.
    await ask(user, "查码 ZZZZZZZZZZZZZZ");
    await waitFor(() => expect(screen.getAllByTestId("tool-card").map((c) => c.dataset.status)).toContain("error"));

    await user.click(screen.getByRole("button", { name: "工具" }));
    expect(screen.queryAllByTestId("tool-card")).toHaveLength(0);
    expect(screen.getByRole("button", { name: "工具(隐)" })).toHaveAttribute("title", "显示工具调用卡片");
    await user.click(screen.getByRole("button", { name: "工具(隐)" }));
    expect(screen.getAllByTestId("tool-card")).toHaveLength(2);

    // Opened again: the cards come from the history, finished.
    opened();
    await openSpace();
    await waitFor(() =>
      expect(screen.getAllByTestId("tool-card").map((c) => c.dataset.status)).toEqual(["success", "error"]),
    );
    expect(screen.getAllByTestId("tool-card")[0]).toHaveTextContent("quorin_query_batches");
  });
});

describe("runtime views", () => {
  it("decides a command approval and lists the member's platform writes waiting for a person", async () => {
    await sim.fetch("/__sim/agent/exec-approval", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ command: "rm -rf /tmp/cache" }),
    });
    await sim.fetch("/__sim/agent/propose", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ tool: "quorin_issue_codes", args: { count: 3, prefix: "K1" } }),
    });
    const user = await openSpace();
    await user.click(screen.getByRole("button", { name: "审批" }));
    const exec = await screen.findByRole("region", { name: "命令执行审批" });
    const row = (await within(exec).findByText("rm -rf /tmp/cache")).closest("li")!;
    const plugin = screen.getByRole("region", { name: "插件写操作" });
    expect(await within(plugin).findByText("将发码 3 个(号段 K1)")).toBeInTheDocument();
    await user.click(within(row as HTMLElement).getByRole("button", { name: "拒绝" }));
    await waitFor(() => expect(within(exec).queryByText("rm -rf /tmp/cache")).not.toBeInTheDocument());
    expect(within(exec).getByText("暂无待批准的命令")).toBeInTheDocument();
  });

  it("saves a configuration field, and refuses a value the schema does not allow", async () => {
    const user = await openSpace();
    await user.click(screen.getByRole("button", { name: "配置" }));
    const timeout = await screen.findByLabelText("单轮超时(秒)");
    await user.clear(timeout);
    await user.type(timeout, "5");
    await user.click(screen.getByRole("button", { name: "保存配置" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("agent.timeoutSeconds must be at least 30");
    await user.clear(timeout);
    await user.type(timeout, "900");
    await user.selectOptions(screen.getByLabelText("日志级别"), "debug");
    await user.click(screen.getByRole("button", { name: "保存配置" }));
    expect(await screen.findByText("配置已保存")).toBeInTheDocument();
    // Read back from the gateway: what was saved is what the form shows after a reload.
    await user.click(screen.getByRole("button", { name: "重新读取" }));
    await waitFor(() => expect(screen.getByLabelText("单轮超时(秒)")).toHaveValue(900));
    expect(screen.getByLabelText("日志级别")).toHaveValue("debug");
  });

  it("shows usage per conversation with its log, and the logs view lists the answers", async () => {
    await sim.fetch("/__sim/agent/conversation", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ sessionKey: "agent:quorin-ops:direct:long", count: 6 }),
    });
    const user = await openSpace();
    await user.click(screen.getByRole("button", { name: "用量" }));
    const table = await screen.findByRole("table", { name: "会话用量" });
    const row = (await within(table).findByText("agent:quorin-ops:direct:long")).closest("tr")!;
    expect(within(row).getByText("6")).toBeInTheDocument();
    expect(await screen.findByText(/核对一致/)).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "日志" }));
    const logs = await screen.findByRole("table", { name: "调用日志" });
    await waitFor(() => expect(within(logs).getAllByRole("row")).toHaveLength(1 + 3));
  });

  it("edits, runs and deletes a scheduled job", async () => {
    const user = await openSpace();
    await user.click(screen.getByRole("button", { name: "定时任务" }));
    await user.click(await screen.findByRole("button", { name: "自定义任务" }));
    await user.type(screen.getByLabelText("任务名称"), "批次日报");
    await user.type(screen.getByLabelText("提示词"), "现在有多少批次?");
    await user.click(screen.getByRole("button", { name: "保存" }));
    await screen.findByRole("list", { name: "定时任务" });
    // The form replaces the list while open: look the row up afresh each time.
    const row = () =>
      within(screen.getByRole("list", { name: "定时任务" }))
        .getByText("批次日报")
        .closest("li") as HTMLElement;

    await user.click(within(row()).getByRole("button", { name: "编辑" }));
    const schedule = screen.getByLabelText("执行时间");
    await user.clear(schedule);
    await user.type(schedule, "30 8 * * 1");
    await user.click(screen.getByRole("button", { name: "保存" }));
    await waitFor(() => expect(within(row()).getByText("30 8 * * 1")).toBeInTheDocument());

    await user.click(within(row()).getByRole("button", { name: "立即运行" }));
    expect(await within(row()).findByText(/当前共有 \d+ 个批次/)).toBeInTheDocument();

    await user.click(within(row()).getByRole("button", { name: "删除" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "删除" }));
    await waitFor(() => expect(screen.queryByText("批次日报")).not.toBeInTheDocument());
  });
});
