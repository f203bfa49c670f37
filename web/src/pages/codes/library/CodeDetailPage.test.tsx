import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type CodeSim } from "../testing";
import CodeDetailPage from "./CodeDetailPage";

let sim: CodeSim;
let token: string;

beforeEach(async () => {
  sim = await signedInSim();
  const issued = await sim.api<{ tokens: string[] }>("POST", "/quorin/codes/batch", {
    segmentPrefix: "C3",
    count: 1,
    idempotencyKey: crypto.randomUUID(),
  });
  token = issued.tokens[0]!;
});
afterEach(cleanup);

const open = () => renderPage(<CodeDetailPage />, `/codes/${token}`, "/codes/:token");

describe("code detail", () => {
  it("adds trace nodes to the code on screen, with data only for a typed note", async () => {
    const user = userEvent.setup();
    open();
    await user.click(await screen.findByRole("tab", { name: "溯源" }));
    await user.type(screen.getByLabelText("备注(可选)"), "  灌装线 3 号  ");
    await user.click(screen.getByRole("button", { name: "录节点" }));
    expect(await screen.findByText("已录入溯源节点")).toBeTruthy();
    expect(screen.getByLabelText("备注(可选)")).toHaveValue("");
    await user.click(screen.getByRole("button", { name: "录节点" }));
    await waitFor(async () => expect(await sim.api<unknown[]>("GET", `/quorin/trace/tokens/${token}`)).toHaveLength(2));
    const nodes = await sim.api<{ stage: string; data?: unknown }[]>("GET", `/quorin/trace/tokens/${token}`);
    expect(nodes.map((n) => [n.stage, n.data])).toEqual([
      ["raw_material", { note: "灌装线 3 号" }],
      ["raw_material", undefined],
    ]);
    await waitFor(() =>
      expect(within(screen.getByRole("grid", { name: "溯源节点" })).getAllByRole("row")).toHaveLength(3),
    );
    expect(screen.getByText("原料 · 灌装线 3 号")).toBeTruthy();
  });

  it("asks before replacing a covert mark, naming what happens to the old one", async () => {
    const ASSIGN = "/api/v1/quorin/covert/assign";
    const user = userEvent.setup();
    open();
    await user.click(await screen.findByRole("tab", { name: "防伪" }));
    // The first mark needs no confirmation.
    await user.click(screen.getByRole("button", { name: "签发暗码" }));
    const shown = await screen.findByRole("dialog", { name: "暗码已签发" });
    await user.click(within(shown).getByRole("button", { name: "我已复制并保存" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sim.count("POST", ASSIGN)).toBe(1);

    await user.click(screen.getByRole("button", { name: "签发暗码" }));
    const ask = await screen.findByRole("dialog", { name: "替换暗码?" });
    expect(ask).toHaveTextContent("暗码不匹配 · 可疑");
    await user.click(within(ask).getByRole("button", { name: "取消" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sim.count("POST", ASSIGN)).toBe(1);

    await user.click(screen.getByRole("button", { name: "签发暗码" }));
    await user.click(
      within(await screen.findByRole("dialog", { name: "替换暗码?" })).getByRole("button", { name: "替换暗码" }),
    );
    expect(await screen.findByRole("dialog", { name: "暗码已签发" })).toBeInTheDocument();
    expect(sim.count("POST", ASSIGN)).toBe(2);
  });

  it("voids only with a reason and sends nothing on cancel", async () => {
    const user = userEvent.setup();
    open();
    await user.click(await screen.findByRole("button", { name: "作废" }));
    const dialog = await screen.findByRole("dialog");
    await user.click(within(dialog).getByRole("button", { name: "取消" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sim.count("POST", `/api/v1/quorin/codes/${token}/void`)).toBe(0);

    await user.click(screen.getByRole("button", { name: "作废" }));
    const again = await screen.findByRole("dialog");
    const confirm = within(again).getByRole("button", { name: "确认作废" });
    expect(confirm).toBeDisabled();
    await user.type(within(again).getByLabelText("作废原因"), "印刷错位");
    await user.click(confirm);
    expect(await screen.findByText("已作废", { selector: "[role=alert] *" })).toBeTruthy();
    const code = await sim.api<{ status: string; voidReason: string }>("GET", `/quorin/codes/${token}`);
    expect([code.status, code.voidReason]).toEqual(["void", "印刷错位"]);
  });
});

function GoTo({ token: to }: { token: string }) {
  const navigate = useNavigate();
  return <button onClick={() => navigate(`/codes/${to}`)}>去另一个码</button>;
}

describe("another code", () => {
  it("starts afresh: nothing typed or shown for the previous code carries over", async () => {
    const other = await sim.api<{ tokens: string[] }>("POST", "/quorin/codes/batch", {
      segmentPrefix: "C3",
      count: 1,
      idempotencyKey: crypto.randomUUID(),
    });
    const next = other.tokens[0]!;
    await sim.api("POST", "/quorin/trace/nodes", { token, stage: "qc", data: { note: "旧码节点" } });
    const user = userEvent.setup();
    renderPage(
      <>
        <CodeDetailPage />
        <GoTo token={next} />
      </>,
      `/codes/${token}`,
      "/codes/:token",
    );
    await user.click(await screen.findByRole("tab", { name: "溯源" }));
    expect(await screen.findByText("质检 · 旧码节点")).toBeTruthy();
    await user.type(screen.getByLabelText("备注(可选)"), "没写完");

    await user.click(screen.getByRole("button", { name: "去另一个码" }));
    await waitFor(() => expect(screen.getByText(next)).toBeTruthy());
    await user.click(await screen.findByRole("tab", { name: "溯源" }));
    expect(await screen.findByText("暂无溯源节点")).toBeTruthy();
    expect(screen.getByLabelText("备注(可选)")).toHaveValue("");
    expect(screen.queryByText(/旧码节点/)).toBeNull();
  });
});
