// Earlier versions of an edited message: the version rules as tables, and
// going back to one against the stand-in gateway on a real socket.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import { removeFakeBridge } from "@/test/fakeBridge";
import { standInGateway, type StandInGateway } from "@/test/standInGateway";
import { currentAccessToken } from "@/session";
import AgentPage from "../AgentPage";
import { olderVersions, readVersions, VERSION_LIMIT, withVersion, type EditVersions } from "./editHistory";

describe("edit versions", () => {
  it.each<[string, EditVersions, string, string, string[] | undefined]>([
    ["first edit keeps the original", {}, "a", "b", ["a", "b"]],
    ["a later edit appends", { m: ["a", "b"] }, "b", "c", ["a", "b", "c"]],
    ["an unchanged text adds nothing", { m: ["a", "b"] }, "b", "b", ["a", "b"]],
    ["no edit, no versions", {}, "a", "a", undefined],
    ["a change made elsewhere is kept", { m: ["a", "b"] }, "x", "c", ["a", "b", "x", "c"]],
    ["going back to a version appends it", { m: ["a", "b"] }, "b", "a", ["a", "b", "a"]],
  ])("%s", (_name, all, previous, next, expected) => {
    expect(withVersion(all, "m", previous, next).m).toEqual(expected);
  });

  it("keeps the original and the newest edits past the limit", () => {
    let all: EditVersions = {};
    for (let i = 0; i < VERSION_LIMIT + 5; i++) all = withVersion(all, "m", `v${i}`, `v${i + 1}`);
    expect(all.m).toHaveLength(VERSION_LIMIT);
    expect(all.m![0]).toBe("v0");
    expect(all.m!.at(-1)).toBe(`v${VERSION_LIMIT + 5}`);
  });

  it("offers each earlier text once, newest first, never the current one", () => {
    expect(olderVersions({ m: ["a", "b", "a", "c"] }, "m", "c")).toEqual(["a", "b"]);
    expect(olderVersions({}, "m", "c")).toEqual([]);
  });

  it.each([[null], [[]], ["x"], [{ m: "a" }], [{ m: [1] }], [{ m: [] }]])("reads %j as no versions", (raw) => {
    expect(readVersions(raw)).toEqual({});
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

const questions = () =>
  within(screen.getByRole("log", { name: "对话消息" }))
    .queryAllByTestId("message")
    .filter((m) => m.dataset.role === "user");

describe("restoring an edited message", () => {
  beforeEach(async () => {
    sim = await signedInSim();
    gateway = await standInGateway(sim, currentAccessToken()!);
  });
  afterEach(async () => {
    removeFakeBridge();
    await gateway.close();
  });

  it("goes back to an earlier version, which the gateway then keeps", async () => {
    let user = await openSpace();
    const input = screen.getByRole("textbox", { name: "消息" });
    await user.type(input, "复述:第一版{Enter}");
    await waitFor(() => expect(screen.getAllByText("第一版").length).toBeGreaterThan(0));
    // Opened again, the question carries the gateway's id and can be edited there.
    opened();
    user = await openSpace();
    await waitFor(() => expect(questions()).toHaveLength(1));
    expect(within(questions()[0]!).queryByRole("button", { name: "历史版本" })).not.toBeInTheDocument();

    for (const text of ["第二版", "第三版"]) {
      await user.click(within(questions()[0]!).getByRole("button", { name: "编辑" }));
      const box = screen.getByRole("textbox", { name: "编辑消息" });
      await user.clear(box);
      await user.type(box, text);
      await user.click(screen.getByRole("button", { name: "保存" }));
      await waitFor(() => expect(questions()[0]).toHaveTextContent(text));
    }

    await user.click(within(questions()[0]!).getByRole("button", { name: "历史版本" }));
    const list = within(questions()[0]!).getByRole("group", { name: "历史版本" });
    expect(
      within(list)
        .getAllByRole("listitem")
        .map((li) => li.firstChild?.textContent),
    ).toEqual(["第二版", "复述:第一版"]);
    await user.click(within(within(list).getAllByRole("listitem")[1]!).getByRole("button", { name: "恢复" }));
    await waitFor(() => expect(questions()[0]).toHaveTextContent("复述:第一版"));
    expect(within(questions()[0]!).queryByRole("group", { name: "历史版本" })).not.toBeInTheDocument();

    // Opened again: the gateway's edit is the restored text, and the later versions can still be reached.
    opened();
    user = await openSpace();
    await waitFor(() => expect(questions()[0]).toHaveTextContent("复述:第一版"));
    await user.click(within(questions()[0]!).getByRole("button", { name: "历史版本" }));
    expect(
      within(within(questions()[0]!).getByRole("group", { name: "历史版本" }))
        .getAllByRole("listitem")
        .map((li) => li.firstChild?.textContent),
    ).toEqual(["第三版", "第二版"]);
  });
});
