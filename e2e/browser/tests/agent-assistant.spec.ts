// The operations assistant against the simulator's stand-in agent gateway.
// The native runtime commands cannot run in Chromium: a small stand-in for
// them (installed after the fake desktop bridge) asks the simulator for a
// gateway token the way the native side does and reports the gateway's
// endpoint. Everything else is real: the WebSocket, the signed handshake,
// the agent's answers, the approval queue and the platform's state.
import type { Page, WebSocket } from "@playwright/test";
import { api, expect, sim, test } from "./support";
import { withRuntime } from "./support/agent-runtime.ts";

async function ask(page: Page, text: string) {
  const input = page.getByRole("textbox", { name: "消息" });
  await input.fill(text);
  await input.press("Enter");
}

const status = (page: Page) => page.getByTestId("gateway-status");

test.describe("operations assistant", () => {
  test.describe.configure({ mode: "serial" });
  test.afterEach(async () => {
    await sim("/agent/runtime", { rejectHandshake: false, withholdChallenge: false });
  });

  test("answers from the platform's data, files a write that an administrator approves, reports it, and reconnects on a role change", async ({
    page,
    native,
    signIn,
  }) => {
    await withRuntime(page, native);
    await signIn(page);
    await page.goto("/agent");
    await expect(status(page)).toHaveAttribute("data-status", "open");
    await expect(page.getByLabel("Agent").locator("option:checked")).toHaveText("运营助手");
    // The administrator's roles pick the model meant for them.
    await expect(page.getByLabel("Model").locator("option:checked")).toHaveText("Sim Pro");

    const log = page.getByRole("log", { name: "对话消息" });
    const batches = await api<Array<{ count: number }>>("GET", "/quorin/codes/batches");
    await ask(page, "现在有多少批次?");
    const total = batches.reduce((n, b) => n + b.count, 0).toLocaleString("en-US");
    await expect(log.getByText(`当前共有 ${batches.length} 个批次,合计 ${total} 个码。`)).toBeVisible();

    // A segment of this run's own (a seeded one may be archived).
    const taken = new Set((await api<Array<{ prefix: string }>>("GET", "/quorin/codes/segments")).map((x) => x.prefix));
    const prefix = [..."ABCDEFGHJKMNPQRSTVWXYZ"]
      .flatMap((a) => [..."23456789"].map((d) => a + d))
      .find((p) => !taken.has(p))!;
    await ask(page, `在号段 ${prefix} 发码 7 个`);
    await expect(log.getByText(/该操作需要人工审批,已提交到审批队列/)).toBeVisible();

    await page.getByRole("tab", { name: "审批队列" }).click();
    const row = page.getByRole("row").filter({ hasText: `将发码 7 个(号段 ${prefix})` });
    await row.getByRole("button", { name: "批准并执行" }).click();
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText("批准并执行此写操作?");
    await dialog.getByRole("button", { name: "批准执行" }).click();
    await expect(page.getByText(`已批准并执行:将发码 7 个(号段 ${prefix})`)).toBeVisible();
    await expect(row).toHaveCount(0);

    const after = await api<Array<{ batchId: string; count: number; segmentPrefix: string }>>(
      "GET",
      "/quorin/codes/batches",
    );
    const issued = after.find((b) => b.segmentPrefix === prefix && b.count === 7);
    expect(issued).toBeTruthy();

    await page.getByRole("tab", { name: "AI 对话" }).click();
    await expect(
      log.getByText(new RegExp(`已通过并执行:在号段 ${prefix} 发码 7 个,批次 ${issued!.batchId}`)),
    ).toBeVisible();

    // A role change: the page asks the native side to refresh the runtime's credentials and reconnects.
    const sockets: WebSocket[] = [];
    page.on("websocket", (ws) => sockets.push(ws));
    await sim("/agent/config-changed", { scope: "role.changed" });
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __refreshes: unknown[] }).__refreshes))
      .toEqual([{}]);
    await expect.poll(() => sockets.length).toBe(1);
    await expect(status(page)).toHaveAttribute("data-status", "open");
  });

  test("a gateway that refuses the handshake is retried after 1 s, then 2 s", async ({ page, native, signIn }) => {
    await withRuntime(page, native);
    await signIn(page);
    await sim("/agent/runtime", { rejectHandshake: true });
    const sockets: WebSocket[] = [];
    page.on("websocket", (ws) => sockets.push(ws));
    // The page's clock moves only when the test moves it.
    await page.clock.install();
    await page.goto("/agent");
    await page.clock.runFor(50);
    await expect(status(page)).toHaveAttribute("data-status", "error");
    await expect.poll(() => sockets.length).toBe(1);

    for (const [index, wait] of [
      [1, 1000],
      [2, 2000],
    ] as const) {
      // The back-off starts when the refused socket has closed.
      await expect.poll(() => sockets[index - 1]!.isClosed()).toBe(true);
      await page.clock.runFor(wait - 1);
      expect(sockets).toHaveLength(index);
      await page.clock.runFor(1);
      await expect.poll(() => sockets.length).toBe(index + 1);
      await expect(status(page)).toHaveAttribute("data-status", "error");
    }

    // Accepted again: the next attempt connects.
    await sim("/agent/runtime", { rejectHandshake: false });
    await expect.poll(() => sockets[2]!.isClosed()).toBe(true);
    await page.clock.runFor(4000);
    await expect(status(page)).toHaveAttribute("data-status", "open");
  });
});
