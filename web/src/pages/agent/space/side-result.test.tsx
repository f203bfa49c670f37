// The side result panel: which events it shows (table), and opening and
// closing it against the stand-in gateway on a real socket.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import { removeFakeBridge } from "@/test/fakeBridge";
import { standInGateway, type StandInGateway } from "@/test/standInGateway";
import { currentAccessToken } from "@/session";
import AgentPage from "../AgentPage";
import { sideResultOf } from "./sideResult";

describe("side result events", () => {
  const key = "agent:a:main";
  it.each<[string, unknown, string | null, ReturnType<typeof sideResultOf>]>([
    ["a text result", { sessionKey: key, toolName: "t", result: "ok" }, key, { toolName: "t", text: "ok", error: "" }],
    [
      "an object result as JSON",
      { sessionKey: key, toolName: "t", result: { n: 1 } },
      key,
      { toolName: "t", text: '{\n  "n": 1\n}', error: "" },
    ],
    [
      "text blocks joined",
      {
        sessionKey: key,
        toolName: "t",
        result: {
          content: [
            { type: "text", text: "a" },
            { type: "text", text: "b" },
          ],
        },
      },
      key,
      { toolName: "t", text: "a\nb", error: "" },
    ],
    ["an error", { sessionKey: key, error: "boom" }, key, { toolName: "工具", text: "", error: "boom" }],
    ["an error object", { sessionKey: key, error: { message: "x" } }, key, { toolName: "工具", text: "", error: "x" }],
    ["another conversation's", { sessionKey: "agent:a:other", result: "ok" }, key, null],
    ["no conversation open", { result: "ok" }, null, null],
    ["nothing to show", { sessionKey: key, result: null, error: null }, key, null],
    ["not an object", "ok", key, null],
  ])("%s", (_name, payload, active, expected) => {
    expect(sideResultOf(payload, active)).toEqual(expected);
  });
});

let sim: PageSim;
let gateway: StandInGateway;

describe("side result panel", () => {
  beforeEach(async () => {
    sim = await signedInSim();
    gateway = await standInGateway(sim, currentAccessToken()!);
  });
  afterEach(async () => {
    removeFakeBridge();
    await gateway.close();
  });

  it("opens with a tool's result beside the conversation, shows a failure, closes with Escape or its button; /trace opens the logs", async () => {
    const user = userEvent.setup();
    renderPage(<AgentPage />, "/agent");
    await waitFor(() => expect(screen.getByTestId("gateway-status")).toHaveAttribute("data-status", "open"), {
      timeout: 10_000,
    });
    const input = screen.getByRole("textbox", { name: "消息" });
    await user.type(input, "旁路: 批次 B1{Enter}");
    const panel = await screen.findByRole("complementary", { name: "旁路结果" });
    expect(panel).toHaveTextContent("quorin_side_lookup");
    expect(panel).toHaveTextContent("旁路结果: 批次 B1");
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("complementary", { name: "旁路结果" })).not.toBeInTheDocument();

    await user.type(input, "旁路: 要失败{Enter}");
    const failed = await screen.findByRole("complementary", { name: "旁路结果" });
    expect(within(failed).getByRole("alert")).toHaveTextContent("旁路查询失败");
    await user.click(within(failed).getByRole("button", { name: "关闭旁路结果" }));
    expect(screen.queryByRole("complementary", { name: "旁路结果" })).not.toBeInTheDocument();

    // /trace leaves the chat for the logs view.
    await user.type(input, "/trace{Enter}");
    expect(await screen.findByRole("table", { name: "调用日志" })).toBeInTheDocument();
    expect(screen.queryByRole("log", { name: "对话消息" })).not.toBeInTheDocument();
  });
});
