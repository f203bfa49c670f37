import { api, chooseRowAction, expect, SIM_URL, test, uniqueLabel } from "./support";

interface Received {
  path: string;
  deliveryId?: string;
  eventType?: string;
}

async function receiver(): Promise<{ url: string; received: Received[] }> {
  const res = await fetch(`${SIM_URL}/__sim/webhooks/receiver`);
  if (!res.ok) throw new Error(`receiver: ${res.status}`);
  return (await res.json()) as { url: string; received: Received[] };
}

test.describe("developer portal", () => {
  test("an API key is shown once in its dialog and afterwards only by its prefix", async ({ page, signIn }) => {
    const label = uniqueLabel("key");
    await signIn(page);
    await page.goto("/devportal");
    const keys = page.getByRole("grid", { name: "API Key 列表" });
    await expect(keys.getByRole("row").filter({ hasText: "ERP 同步" })).toHaveCount(1);

    await page.getByRole("textbox", { name: "标签", exact: true }).fill(label);
    await page.getByRole("tab", { name: "沙箱 sandbox" }).click();
    await expect(page.getByText("沙箱 key:返回合成数据、写操作 no-op、不计配额,供集成联调。")).toBeVisible();
    await page.getByRole("button", { name: "签发", exact: true }).click();

    const dialog = page.getByRole("dialog");
    await expect(dialog.getByText("沙箱 API Key 已签发")).toBeVisible();
    await expect(dialog.getByText("只显示这一次")).toBeVisible();
    const secret = (await dialog.locator("code").textContent())!.trim();
    expect(secret).toMatch(/^qk_test_/);
    await dialog.getByRole("button", { name: "我已复制并保存" }).click();
    await expect(dialog).toHaveCount(0);

    const row = keys.getByRole("row").filter({ hasText: label });
    await expect(row).toContainText(`${secret.slice(0, 14)}…`);
    await expect(row).toContainText("沙箱");
    await expect(row).toContainText("沙箱不计配额");
    await expect(page.getByRole("textbox", { name: "标签", exact: true })).toHaveValue("");
    // Gone from the page and never kept by the browser.
    expect(await page.content()).not.toContain(secret);
    const stored = await page.evaluate(() => JSON.stringify([{ ...localStorage }, { ...sessionStorage }]));
    expect(stored).not.toContain(secret);
    const listed = await api<Array<{ label?: string; keyPrefix: string }>>("GET", "/quorin/devportal/api-keys");
    expect(listed.find((k) => k.label === label)?.keyPrefix).toBe(secret.slice(0, 14));
  });

  test("a webhook's test event reaches the simulator's receiver and shows in its delivery log", async ({
    page,
    signIn,
  }) => {
    const { url } = await receiver();
    const hookUrl = `${url}/${uniqueLabel("hook")}`;
    await signIn(page);
    await page.goto("/devportal");
    const hooks = page.getByRole("grid", { name: "Webhook 列表" });
    await expect(hooks.getByRole("row").filter({ hasText: "crm.brand-demo.example" })).toHaveCount(1);

    await page.getByRole("textbox", { name: "回调 URL" }).fill(`  ${hookUrl} `);
    await page.getByRole("button", { name: "注册", exact: true }).click();
    await expect(page.getByText("Webhook 已注册")).toBeVisible();
    await expect(page.getByRole("textbox", { name: "回调 URL" })).toHaveValue("");
    const row = hooks.getByRole("row").filter({ hasText: hookUrl });
    await expect(row).toContainText("scan.created +1");

    await chooseRowAction(page, row, "发送测试事件");
    await expect(page.getByText("测试事件已投递(HTTP 200)")).toBeVisible();

    await chooseRowAction(page, row, "投递记录");
    const drawer = page.getByRole("dialog");
    await expect(drawer.getByText(hookUrl)).toBeVisible();
    const delivery = drawer
      .getByRole("grid", { name: "webhook 投递记录" })
      .getByRole("row")
      .filter({ hasText: "webhook.test" });
    await expect(delivery).toContainText("第 1 次");
    await expect(delivery).toContainText("200");
    await expect(delivery).toContainText("delivered");
    // A delivered event cannot be redelivered.
    const redeliver = page.locator("[role=menuitem]", { hasText: "重投" });
    await expect(async () => {
      await delivery.getByRole("button", { name: "行操作" }).click();
      await expect(redeliver).toBeVisible({ timeout: 1500 });
    }).toPass({ timeout: 10_000 });
    await expect(redeliver).toHaveAttribute("aria-disabled", "true");
    await page.keyboard.press("Escape");

    const received = (await receiver()).received.filter((r) => r.path.endsWith(new URL(hookUrl).pathname));
    expect(received.map((r) => r.eventType)).toEqual(["webhook.test"]);
  });

  test("the developer page has no WCAG A/AA violations", async ({ page, signIn, axe }) => {
    await signIn(page);
    const pages: [string, string][] = [["/devportal", "ERP 同步"]];
    for (const [path, landmark] of pages) {
      await page.goto(path);
      await expect(page.getByText(landmark, { exact: true }).first()).toBeVisible();
      const result = await (await axe(page)).analyze();
      expect(
        result.violations.map((v) => `${path}: ${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`),
      ).toEqual([]);
    }
  });
});
