import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, DEMO, type PageSim } from "@/test/renderPage";
import { installFakeBridge, removeFakeBridge } from "@/test/fakeBridge";
import { commitSignIn, currentAccessToken, currentOrgId, signIn } from "@/session";
import AgentPage from "./AgentPage";

let sim: PageSim;

beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(() => removeFakeBridge());

async function propose(tool: string, args: Record<string, unknown>) {
  const res = await sim.fetch("/__sim/agent/propose", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ tool, args }),
  });
  expect(res.status).toBe(200);
}

async function openQueue() {
  const user = userEvent.setup();
  renderPage(<AgentPage />, "/agent");
  await user.click(screen.getByRole("tab", { name: "审批队列" }));
  return user;
}

const queueRow = (text: string) => screen.getByText(text).closest("tr") as HTMLElement;

describe("chat tab without the runtime commands", () => {
  it("shows the bridge's refusal in the failure view, and 重试 asks to start the runtime", async () => {
    const bridge = installFakeBridge();
    const user = userEvent.setup();
    renderPage(<AgentPage />, "/agent");
    expect(await screen.findByText("AI 助手启动失败")).toBeInTheDocument();
    expect(screen.getByText("Command get_openclaw_status not found")).toBeInTheDocument();
    // A missing command is no manifest problem: no operator hint.
    expect(screen.queryByText(/manifest 端点未注册/)).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "重试" }));
    await waitFor(() => expect(screen.getByText("Command start_openclaw_runtime not found")).toBeInTheDocument());
    expect(bridge.state.calls.map((c) => c.command)).toEqual(
      expect.arrayContaining(["get_openclaw_status", "start_openclaw_runtime"]),
    );
    // The approval queue works all the same.
    await user.click(screen.getByRole("tab", { name: "审批队列" }));
    expect(await screen.findByText("写操作审批队列(0)")).toBeInTheDocument();
    expect(screen.getByText("暂无待审批操作")).toBeInTheDocument();
  });
});

describe("chat tab with a runtime", () => {
  it("keeps an unknown status in the preparing view without starting, and shows download progress", async () => {
    const bridge = installFakeBridge({ commands: { get_openclaw_status: () => ({ status: "warming" }) } });
    renderPage(<AgentPage />, "/agent");
    expect(await screen.findByText("AI 助手准备中")).toBeInTheDocument();
    expect(screen.getByText("首次启动正在下载与初始化 openclaw runtime…")).toBeInTheDocument();
    bridge.emit("openclaw-download-progress", {
      phase: "downloading",
      downloaded: 1024 * 1024,
      total: 2 * 1024 * 1024,
    });
    expect(await screen.findByText("下载中 50%")).toBeInTheDocument();
    expect(screen.getByText("1.0 / 2.0 MB")).toBeInTheDocument();
    expect(bridge.state.calls.map((c) => c.command)).not.toContain("start_openclaw_runtime");
  });

  it("starts an idle runtime with the current token, and a start without an endpoint is a failure", async () => {
    const bridge = installFakeBridge({
      commands: {
        get_openclaw_status: () => ({ status: "idle" }),
        start_openclaw_runtime: () => null,
        get_openclaw_endpoint: () => null,
      },
    });
    // Strict mode mounts the page twice: the runtime is still started once.
    renderPage(
      <StrictMode>
        <AgentPage />
      </StrictMode>,
      "/agent",
    );
    expect(await screen.findByText("AI 助手启动失败")).toBeInTheDocument();
    expect(screen.getByText("runtime 已启动但未返回 gateway 端点")).toBeInTheDocument();
    expect(bridge.state.calls.filter((c) => c.command === "start_openclaw_runtime")).toHaveLength(1);
    const start = bridge.state.calls.find((c) => c.command === "start_openclaw_runtime")!;
    expect(start.args).toEqual({
      jwt: currentAccessToken(),
      coreBaseUrl: "http://127.0.0.1:4200",
      enterpriseId: currentOrgId(),
    });
  });
});

describe("approval queue", () => {
  it("approves after confirmation, runs the write in the platform and lists it under 已通过", async () => {
    await propose("quorin_issue_codes", { count: 5, prefix: "Q7" });
    await propose("quorin_void_code", { token: "AAAAAAAAAAAAAA" });
    const user = await openQueue();
    expect(await screen.findByText("写操作审批队列(2)")).toBeInTheDocument();
    expect(screen.getByText("已注册工具(5)")).toBeInTheDocument();
    const row = queueRow("将发码 5 个(号段 Q7)");
    expect(within(row).getByText("Q7")).toBeInTheDocument();

    const items = await sim.api<Array<{ id: string; tool: string }>>("GET", "/quorin/agent/approvals");
    const issueId = items.find((i) => i.tool === "quorin_issue_codes")!.id;
    const held = sim.hold("POST", `/api/v1/quorin/agent/approvals/${issueId}/approve`);
    await user.click(within(row).getByRole("button", { name: "批准并执行" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("批准并执行此写操作?")).toBeInTheDocument();
    expect(within(dialog).getByText("批准后将立即执行并全程审计(ADR-016),不可撤销。")).toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "批准执行" }));
    // One item at a time: while it runs, the other rows cannot be decided.
    await held.reached;
    const other = queueRow("将作废码 AAAAAAAAAAAAAA");
    expect(within(other).getByRole("button", { name: "批准并执行" })).toBeDisabled();
    expect(within(other).getByRole("button", { name: "驳回" })).toBeDisabled();
    held.release();
    expect(await screen.findByText("已批准并执行:将发码 5 个(号段 Q7)")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByText("写操作审批队列(1)")).toBeInTheDocument());
    const batches = await sim.api<Array<{ segmentPrefix: string; count: number }>>("GET", "/quorin/codes/batches");
    expect(batches[0]).toMatchObject({ segmentPrefix: "Q7", count: 5 });

    await user.click(screen.getByRole("tab", { name: "已通过" }));
    const done = await screen.findByText("将发码 5 个(号段 Q7)");
    expect(within(done.closest("tr")!).getByText("已执行")).toBeInTheDocument();
  });

  it("rejects only with a reason, and a failed run shows the platform's text in the banner", async () => {
    await propose("quorin_void_code", { token: "ZZZZZZZZZZZZZZ" });
    await propose("quorin_issue_codes", { count: 2, prefix: "R1" });
    const user = await openQueue();
    await user.click(
      within(queueRow(await screen.findByText("将发码 2 个(号段 R1)").then((e) => e.textContent!))).getByRole(
        "button",
        { name: "驳回" },
      ),
    );
    const dialog = await screen.findByRole("dialog");
    const confirm = within(dialog).getByRole("button", { name: "确认驳回" });
    expect(confirm).toBeDisabled();
    await user.type(within(dialog).getByLabelText("驳回原因"), "   ");
    expect(confirm).toBeDisabled();
    await user.type(within(dialog).getByLabelText("驳回原因"), "数量不对");
    await user.click(confirm);
    expect(await screen.findByText("已驳回该写操作")).toBeInTheDocument();

    // The other item's code does not exist: approved, but the run fails and says so.
    await user.click(within(queueRow("将作废码 ZZZZZZZZZZZZZZ")).getByRole("button", { name: "批准并执行" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "批准执行" }));
    expect(await screen.findByText(/执行失败/)).toBeInTheDocument();

    await user.click(screen.getByRole("tab", { name: "已驳回" }));
    const rejected = await screen.findByText("将发码 2 个(号段 R1)");
    expect(within(rejected.closest("tr")!).getByText("已驳回")).toBeInTheDocument();
  });

  it("shows the queue read-only to a member who may act but not approve", async () => {
    await propose("quorin_issue_codes", { count: 1, prefix: "S1" });
    await commitSignIn(await signIn({ ...DEMO, username: "agentop" }), "demo · agentop");
    await openQueue();
    const row = queueRow(await screen.findByText("将发码 1 个(号段 S1)").then((e) => e.textContent!));
    expect(within(row).getByRole("button", { name: "批准并执行" })).toBeDisabled();
    expect(within(row).getByRole("button", { name: "驳回" })).toBeDisabled();
    expect(screen.getByText(/仅可查看/)).toBeInTheDocument();
  });
});
