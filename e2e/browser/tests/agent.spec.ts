// The operations assistant and its conversation space and market against the
// simulator's stand-in agent gateway, in one file: the gateway's test switches
// (refused handshakes, a forced reconnect) reach every connected page, so these
// tests must not run beside each other in parallel workers.
//
// The native runtime commands cannot run in Chromium: a small stand-in for
// them (installed after the fake desktop bridge) asks the simulator for a
// gateway token the way the native side does and reports the gateway's
// endpoint. Everything else is real: the WebSocket, the signed handshake,
// the agent's answers, the approval queue and the platform's state.
//
// Covered: answers from the platform's data, approved writes, reconnect
// back-off; streamed answers, stop, regenerate and edit; the offline queue
// across a lost connection; a skill installed from the market reaching the
// runtime; hostile model output rendered without running anything.
import type { Locator, Page, WebSocket } from "@playwright/test";
import { api, expect, sim, test } from "./support";
import { withRuntime } from "./support/agent-runtime.ts";

async function ask(page: Page, text: string) {
  const input = page.getByRole("textbox", { name: "消息" });
  await input.fill(text);
  await input.press("Enter");
}

const status = (page: Page) => page.getByTestId("gateway-status");
const log = (page: Page) => page.getByRole("log", { name: "对话消息" });
const messages = (page: Page, role: string) => log(page).locator(`[data-testid=message][data-role=${role}]`);

/**
 * Presses an action that shows while its row is hovered. The log scrolls as answers land, so a
 * row can move from under the pointer between the hover and the press: the pair is tried again.
 */
async function pressOnHover(row: Locator, name: string) {
  await expect(async () => {
    await row.hover();
    await row.getByRole("button", { name }).click({ timeout: 1000 });
  }).toPass({ timeout: 15_000 });
}

async function openSpace(page: Page, native: { install(): Promise<void> }, signIn: (p: Page) => Promise<unknown>) {
  await withRuntime(page, native);
  await signIn(page);
  await page.goto("/agent");
  await expect(status(page)).toHaveAttribute("data-status", "open");
}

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
    // When each socket opened and closed, on the page's own clock. The fake clock still follows
    // real time unless the test moves it, so the waits are read from the page, not assumed.
    await page.addInitScript(() => {
      const Real = window.WebSocket;
      const log: Array<{ opened: number; closed: number | null }> = [];
      Object.assign(window, { __sockets: log });
      window.WebSocket = class extends Real {
        constructor(...args: ConstructorParameters<typeof WebSocket>) {
          super(...args);
          const entry = { opened: performance.now(), closed: null as number | null };
          log.push(entry);
          this.addEventListener("close", () => (entry.closed = performance.now()));
        }
      };
    });
    type Entry = { opened: number; closed: number | null };
    const timeline = () => page.evaluate(() => (window as unknown as { __sockets: Entry[] }).__sockets);
    await page.clock.install();
    await page.goto("/agent");
    await expect(status(page)).toHaveAttribute("data-status", "error");
    await expect.poll(() => sockets.length).toBe(1);

    for (const [index, wait] of [
      [1, 1000],
      [2, 2000],
    ] as const) {
      // The back-off starts when the refused socket has closed.
      await expect.poll(async () => (await timeline())[index - 1]?.closed ?? null).not.toBeNull();
      await page.clock.runFor(wait);
      await expect.poll(() => sockets.length).toBe(index + 1);
      const [closed, next] = [(await timeline())[index - 1]!, (await timeline())[index]!];
      expect(next.opened - closed.closed!).toBeGreaterThanOrEqual(wait);
      expect(next.opened - closed.closed!).toBeLessThan(wait + 500);
      await expect(status(page)).toHaveAttribute("data-status", "error");
    }

    // Accepted again: the next attempt connects.
    await sim("/agent/runtime", { rejectHandshake: false });
    await expect.poll(() => sockets[2]!.isClosed()).toBe(true);
    await page.clock.runFor(4000);
    await expect(status(page)).toHaveAttribute("data-status", "open");
  });
});

test.describe("assistant conversation space", () => {
  test.afterEach(async () => {
    await sim("/agent/runtime", { rejectHandshake: false });
  });

  test("streams an answer, stops a long one, regenerates and edits", async ({ page, native, signIn }) => {
    await openSpace(page, native, signIn);
    await page.getByRole("button", { name: "新对话" }).first().click();
    await ask(page, "现在有多少批次?");
    const answer = messages(page, "assistant").filter({ hasText: /当前共有 \d+ 个批次/ });
    await expect(answer).toHaveCount(1);
    // The tool the agent called shows inside the answer.
    const card = answer.getByTestId("tool-card");
    await expect(card).toHaveAttribute("data-status", "success");
    await expect(card).toContainText("quorin_query_batches");

    await ask(page, "给我一个长回答");
    await expect(log(page).getByText("第 1 段", { exact: false })).toBeVisible();
    await page.getByRole("button", { name: "停止" }).click();
    const stopped = messages(page, "assistant").filter({ hasText: "(已中止)" });
    await expect(stopped).toHaveCount(1);
    await expect(stopped).not.toContainText("第 30 段");

    await pressOnHover(answer, "重新生成");
    await expect(messages(page, "assistant").filter({ hasText: /当前共有 \d+ 个批次/ })).toHaveCount(2);

    const question = messages(page, "user").filter({ hasText: "现在有多少批次?" });
    await pressOnHover(question, "编辑");
    await page.getByRole("textbox", { name: "编辑消息" }).fill("一共几个批次?");
    await page.getByRole("button", { name: "保存并重发" }).click();
    await expect(messages(page, "user").filter({ hasText: "一共几个批次?" })).toHaveCount(1);
    // The resent question's answer repeats the regenerated one: one entry shown twice.
    const answers = messages(page, "assistant").filter({ hasText: /当前共有 \d+ 个批次/ });
    await expect(answers).toHaveCount(2);
    await expect(answers.last()).toContainText("×2");
  });

  test("queues what is typed while the gateway is gone and sends it once when it is back", async ({
    page,
    native,
    signIn,
  }) => {
    await openSpace(page, native, signIn);
    const text = `离线时的问题 ${Date.now()}: 有几个批次?`;
    // The gateway refuses handshakes and drops this page's socket.
    await sim("/agent/runtime", { rejectHandshake: true });
    await sim("/agent/config-changed", { scope: "role.changed" });
    await expect(status(page)).not.toHaveAttribute("data-status", "open");

    await ask(page, text);
    await expect(messages(page, "user").filter({ hasText: `${text} ⏳` })).toHaveCount(1);
    await expect(page.getByLabel("待发送")).toHaveText("1 待发送");

    await sim("/agent/runtime", { rejectHandshake: false });
    await expect(status(page)).toHaveAttribute("data-status", "open", { timeout: 20_000 });
    await expect(page.getByLabel("待发送")).toHaveCount(0);
    await expect(messages(page, "user").filter({ hasText: text })).toHaveCount(1);
    await expect(messages(page, "user").filter({ hasText: "⏳" })).toHaveCount(0);

    // The gateway holds it exactly once.
    await page.reload();
    await expect(status(page)).toHaveAttribute("data-status", "open");
    await expect(messages(page, "user").filter({ hasText: text })).toHaveCount(1);
    await expect(messages(page, "assistant").last()).toContainText("个批次");
  });

  test("installs a skill from the market into the runtime; a grant awaiting approval installs nothing", async ({
    page,
    native,
    signIn,
  }) => {
    await openSpace(page, native, signIn);
    const sidebar = page.getByRole("complementary", { name: "会话列表" });
    await expect(sidebar).not.toContainText("批次日报");
    await page.getByRole("button", { name: "技能商店" }).click();

    await page.getByTestId("skill-campaign-helper").getByRole("button", { name: "安装" }).click();
    await expect(page.getByText("已提交申请,等待管理员审批")).toBeVisible();

    await page.getByTestId("skill-batch-daily-report").getByRole("button", { name: "安装" }).click();
    await expect(page.getByText("技能已安装")).toBeVisible();
    await expect(page.getByTestId("skill-batch-daily-report").getByRole("button", { name: "卸载" })).toBeVisible();
    const calls = await page.evaluate(
      () => (window as unknown as { __nativeCalls: { cmd: string; args: { slug?: string } }[] }).__nativeCalls,
    );
    expect(calls.map((c) => `${c.cmd} ${c.args.slug ?? ""}`.trim())).toEqual([
      "install_openclaw_skill batch-daily-report",
      "resync_openclaw_agents",
    ]);

    // The runtime reports it after the space reloads its configuration.
    await page.getByRole("button", { name: "对话" }).click();
    await expect(sidebar).toContainText("批次日报");

    // A job template fills the job form; saving it adds a job to the runtime.
    await page.getByRole("button", { name: "定时任务" }).click();
    await page.getByRole("button", { name: /每日批次日报/ }).click();
    await expect(page.getByRole("textbox", { name: "执行时间" })).toHaveValue("0 9 * * *");
    await expect(page.getByRole("textbox", { name: "提示词" })).toHaveValue("生成昨天的批次日报");
    await page.getByRole("button", { name: "保存" }).click();
    await expect(page.getByRole("list", { name: "定时任务" })).toContainText("每日批次日报");
    const job = page.getByRole("list", { name: "定时任务" }).locator("li").filter({ hasText: "每日批次日报" });
    await job.getByRole("button", { name: "立即运行" }).click();
    await expect(job.getByRole("status")).toContainText(/已运行:当前共有 \d+ 个批次/);
    await job.getByRole("button", { name: "删除" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "删除" }).click();
    await expect(page.getByRole("list", { name: "定时任务" })).toHaveCount(0);
  });

  test("model output with raw HTML, a javascript: link and a hostile Mermaid block runs no script", async ({
    page,
    native,
    signIn,
  }) => {
    await openSpace(page, native, signIn);
    const hostile = [
      "复述:**标题**",
      '<img src=x onerror="window.__pwned=1">',
      "",
      "[点我](javascript:window.__pwned=2)",
      "",
      "```mermaid",
      "graph TD",
      '  A["<img src=x onerror=window.__pwned=3>"] --> B',
      "  click A call window.__pwned(4)",
      "```",
    ].join("\n");
    await ask(page, hostile);
    const reply = messages(page, "assistant").last();
    await expect(reply.locator("strong")).toHaveText("标题");
    await expect(reply.getByTestId("mermaid").locator("svg")).toBeVisible();
    const link = reply.getByRole("link", { name: "点我" });
    await expect(link).toBeVisible();
    expect((await link.getAttribute("href")) ?? "").not.toMatch(/javascript/i);
    await link.click({ modifiers: ["Alt"] }).catch(() => undefined);
    await reply
      .getByTestId("mermaid")
      .locator("svg")
      .click()
      .catch(() => undefined);
    expect(await log(page).locator("img[onerror]").count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __pwned?: unknown }).__pwned)).toBeUndefined();
  });
});

test.describe("conversation space: commands, checkpoints, attachments and titles", () => {
  test("runs commands from the / menu and the ⌘K palette, and branches from a compaction checkpoint", async ({
    page,
    native,
    signIn,
  }) => {
    await openSpace(page, native, signIn);
    await page.getByRole("button", { name: "新对话" }).first().click();
    for (const word of ["一", "二", "三"]) {
      await ask(page, `复述:第${word}问`);
      await expect(messages(page, "assistant").filter({ hasText: new RegExp(`^第${word}问`) })).toHaveCount(1);
    }
    const input = page.getByRole("textbox", { name: "消息" });
    await input.fill("/comp");
    await expect(page.getByRole("listbox", { name: "命令" }).getByRole("option")).toHaveText([/\/compact/]);
    await input.press("Tab");
    await expect(input).toHaveValue("/compact ");
    await input.press("Enter");
    await expect(
      messages(page, "system").filter({ hasText: /^Context compacted successfully \(\d+ → \d+ tokens\)/ }),
    ).toHaveCount(1);

    // The active conversation's checkpoint: a branch holds all six messages again.
    const sidebar = page.getByRole("complementary", { name: "会话列表" });
    const active = sidebar.locator("li.bg-pink-100\\/60");
    await pressOnHover(active, "checkpoints");
    await active.getByRole("list", { name: "压缩 checkpoint" }).getByRole("button", { name: "分支" }).click();
    await expect(sidebar.getByText(/· 分支$/)).toBeVisible();
    await expect(messages(page, "user")).toHaveCount(3);
    await expect(messages(page, "assistant")).toHaveCount(3);

    await page.keyboard.press("Control+k");
    const palette = page.getByRole("dialog", { name: "命令面板" });
    await palette.getByRole("textbox", { name: "搜索命令" }).fill("/status");
    await page.keyboard.press("Enter");
    await expect(palette).toHaveCount(0);
    await expect(messages(page, "system").last()).toContainText("连接: open");
  });

  test("sends an attached file with the message, refuses other types, and titles the conversation", async ({
    page,
    native,
    signIn,
  }) => {
    await openSpace(page, native, signIn);
    await page.getByRole("button", { name: "新对话" }).first().click();
    await page.getByLabel("选择附件").setInputFiles([
      { name: "批次.md", mimeType: "text/markdown", buffer: Buffer.from("# 批次清单\n- A1") },
      { name: "tool.exe", mimeType: "application/x-msdownload", buffer: Buffer.from("MZ") },
    ]);
    const tray = page.getByRole("list", { name: "附件" });
    await expect(tray.locator("li", { hasText: "批次.md" })).toHaveAttribute("data-status", "uploaded");
    await expect(tray.locator("li", { hasText: "tool.exe" })).toContainText("不支持的 MIME: application/x-msdownload");

    await ask(page, "复述:请看附件里的批次");
    await expect(messages(page, "assistant").last()).toContainText("已收到附件:批次.md");
    await expect(tray).toHaveCount(0);
    // The platform LLM's title, cleaned of its brackets, replaces the first-line hint.
    await expect(page.getByRole("complementary", { name: "会话列表" }).getByText("复述请看附件里的批次")).toBeVisible();
  });

  test("goes back to an earlier version of a question, shows a side result, and edits an agent file from the sidebar", async ({
    page,
    native,
    signIn,
  }) => {
    await openSpace(page, native, signIn);
    await ask(page, "复述:版本一");
    await expect(messages(page, "assistant").filter({ hasText: "版本一" })).toHaveCount(1);
    // Reloaded, the question carries the gateway's id.
    await page.reload();
    await expect(status(page)).toHaveAttribute("data-status", "open");
    const question = messages(page, "user").filter({ hasText: /^复述:版本一|^版本二/ });
    await pressOnHover(question, "编辑");
    await page.getByRole("textbox", { name: "编辑消息" }).fill("版本二");
    await page.getByRole("button", { name: "保存", exact: true }).click();
    await expect(question).toContainText("版本二");
    await pressOnHover(question, "历史版本");
    const versions = question.getByRole("group", { name: "历史版本" });
    await versions.locator("li", { hasText: "复述:版本一" }).getByRole("button", { name: "恢复" }).click();
    await expect(question).toContainText("复述:版本一");
    await expect(versions).toHaveCount(0);

    await ask(page, "旁路: 批次 B1");
    const side = page.getByRole("complementary", { name: "旁路结果" });
    await expect(side).toContainText("旁路结果: 批次 B1");
    await page.keyboard.press("Escape");
    await expect(side).toHaveCount(0);

    const rail = page.getByRole("navigation", { name: "侧栏" });
    await rail.getByRole("button", { name: "文件" }).click();
    const files = page.getByRole("region", { name: "文件" });
    await files.getByText("SOUL.md").click();
    await files.getByRole("textbox", { name: "文件内容" }).fill("# 性格\n\n严谨。\n");
    await files.getByRole("button", { name: "保存" }).click();
    await expect(files.getByRole("status")).toHaveText("已保存 SOUL.md");
    await rail.getByRole("button", { name: "技能" }).click();
    await page.getByRole("region", { name: "技能" }).getByText("码平台查询").click();
    await expect(page.getByRole("textbox", { name: "消息" })).toHaveValue("/skill quorin-codes ");
  });
});
