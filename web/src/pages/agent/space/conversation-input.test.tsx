// The conversation space's input features against the simulator's stand-in
// gateway over a real socket: slash commands and the palette, titles, pins,
// feedback, attachments and mentions.
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { signedInSim, renderPage, type PageSim } from "@/test/renderPage";
import { startStandInGateway } from "@/test/standInGateway";
import { currentAccessToken } from "@/session";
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
  });
});
