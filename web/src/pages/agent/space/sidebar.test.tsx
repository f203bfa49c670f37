// The sidebar's rail and its skills and files panels: the rules as tables, the
// panels against the simulator's stand-in gateway on a real socket.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import { removeFakeBridge } from "@/test/fakeBridge";
import { standInGateway, type StandInGateway } from "@/test/standInGateway";
import { currentAccessToken } from "@/session";
import AgentPage from "../AgentPage";
import { clickRail, isWorkspacePath, normaliseRoot, readRail, type RailState } from "./sidebar";

describe("sidebar rules", () => {
  it.each<[RailState, "conversation" | "skills" | "files", RailState]>([
    [{ panel: "conversation", collapsed: false }, "conversation", { panel: "conversation", collapsed: true }],
    [{ panel: "conversation", collapsed: true }, "conversation", { panel: "conversation", collapsed: false }],
    [{ panel: "conversation", collapsed: false }, "files", { panel: "files", collapsed: false }],
    [{ panel: "skills", collapsed: true }, "files", { panel: "files", collapsed: false }],
  ])("rail %j clicked on %s gives %j", (state, panel, next) => {
    expect(clickRail(state, panel)).toEqual(next);
  });

  it.each([
    ["", "", { panel: "conversation", collapsed: false }],
    ["files", "1", { panel: "files", collapsed: true }],
    ["bogus", "yes", { panel: "conversation", collapsed: false }],
  ])("stored panel %j collapsed %j reads as %j", (panel, collapsed, state) => {
    expect(readRail(panel, collapsed)).toEqual(state);
  });

  it.each([
    ["memory", true],
    ["memory/daily", true],
    ["AGENTS.md", true],
    ["", false],
    ["..", false],
    ["a/../b", false],
    ["/etc", false],
    ["a//b", false],
    ["a\\b", false],
    ["a\nb", false],
    ["x".repeat(257), false],
  ])("workspace path %j allowed: %s", (path, ok) => {
    expect(isWorkspacePath(path)).toBe(ok);
  });

  it("takes an empty root as the whole workspace and trims what was typed", () => {
    expect(isWorkspacePath("", true)).toBe(true);
    expect(normaliseRoot("  /memory/ ")).toBe("memory");
  });
});

let sim: PageSim;
let gateway: StandInGateway;
let opened: () => void = () => undefined;

async function openSpace() {
  const user = userEvent.setup();
  const view = renderPage(<AgentPage />, "/agent");
  opened = view.unmount;
  await waitFor(() => expect(screen.getByTestId("gateway-status")).toHaveAttribute("data-status", "open"), {
    timeout: 10_000,
  });
  return user;
}

const rail = (name: string) => within(screen.getByRole("navigation", { name: "侧栏" })).getByRole("button", { name });

describe("sidebar panels", () => {
  beforeEach(async () => {
    sim = await signedInSim();
    gateway = await standInGateway(sim, currentAccessToken()!);
  });
  afterEach(async () => {
    removeFakeBridge();
    await gateway.close();
  });

  it("lists and searches the runtime's skills, starts a /skill command, and collapses on the open panel", async () => {
    const user = await openSpace();
    expect(screen.getByRole("button", { name: "新对话" })).toBeInTheDocument();
    await user.click(rail("技能"));
    const panel = screen.getByRole("region", { name: "技能" });
    expect(screen.queryByRole("button", { name: "新对话" })).not.toBeInTheDocument();
    await waitFor(() => expect(within(panel).getByText("码平台查询")).toBeInTheDocument());
    expect(within(panel).getByText("审批写操作")).toBeInTheDocument();

    await user.type(within(panel).getByRole("textbox", { name: "搜索技能" }), "审");
    await waitFor(() => expect(within(panel).queryByText("码平台查询")).not.toBeInTheDocument());
    await user.click(within(panel).getByText("审批写操作"));
    expect(screen.getByRole("textbox", { name: "消息" })).toHaveValue("/skill quorin-writes ");

    await user.click(rail("技能"));
    expect(screen.queryByRole("region", { name: "技能" })).not.toBeInTheDocument();
    expect(rail("技能")).toHaveAttribute("aria-pressed", "false");
    expect(localStorage.getItem("openclaw.sidebar.collapsed")).toBe("1");
  });

  it("browses the agent's files under a root, edits and saves one, and keeps the panel and root across opens", async () => {
    const user = await openSpace();
    await user.click(rail("文件"));
    const panel = () => screen.getByRole("region", { name: "文件" });
    const list = () => within(panel()).getByTestId("file-list");
    await waitFor(() => expect(within(list()).getAllByRole("button")).toHaveLength(3));

    const root = within(panel()).getByRole("textbox", { name: "根目录" });
    await user.type(root, "../etc{Enter}");
    expect(within(panel()).getByRole("status")).toHaveTextContent("目录无效");
    await user.clear(root);
    await user.type(root, "/memory/{Enter}");
    await waitFor(() =>
      expect(
        within(list())
          .getAllByRole("button")
          .map((b) => b.textContent),
      ).toEqual([expect.stringContaining("memory/notes.md")]),
    );

    await user.click(within(list()).getByText("memory/notes.md"));
    const editor = await within(panel()).findByRole("textbox", { name: "文件内容" });
    expect(editor).toHaveValue("# 备忘\n\n- 每周一核对批次\n");
    expect(within(panel()).getByRole("button", { name: "保存" })).toBeDisabled();
    await user.type(editor, "- 周五盘点");
    await user.click(within(panel()).getByRole("button", { name: "保存" }));
    await waitFor(() => expect(within(panel()).getByRole("status")).toHaveTextContent("已保存 memory/notes.md"));
    // Saved, the file stays open with its text, and the note stays.
    await waitFor(() => expect(within(panel()).getByRole("button", { name: "保存" })).toBeDisabled());
    expect(within(panel()).getByRole("textbox", { name: "文件内容" })).toHaveValue(
      "# 备忘\n\n- 每周一核对批次\n- 周五盘点",
    );
    expect(within(panel()).getByRole("status")).toHaveTextContent("已保存 memory/notes.md");

    // Opened again: the files panel with its root, and the saved text from the gateway.
    opened();
    await openSpace();
    expect(rail("文件")).toHaveAttribute("aria-pressed", "true");
    expect(within(panel()).getByRole("textbox", { name: "根目录" })).toHaveValue("memory");
    await user.click(await within(panel()).findByText("memory/notes.md"));
    expect(await within(panel()).findByRole("textbox", { name: "文件内容" })).toHaveValue(
      "# 备忘\n\n- 每周一核对批次\n- 周五盘点",
    );
  });
});
