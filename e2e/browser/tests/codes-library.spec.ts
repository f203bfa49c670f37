import { expect, test, api, consumerScan, issueCodes, uniqueLabel } from "./support";

test.describe("code library and code detail", () => {
  test("opens a code from the library, binds it, sees the scan activate it and voids it with a reason", async ({
    page,
    signIn,
  }) => {
    const { batchId, tokens } = await issueCodes(3, uniqueLabel("library"));
    const code = tokens[0];
    await signIn(page);

    await page.goto("/code-library");
    await page.getByLabel("批次 ID(可选)").fill(batchId);
    const table = page.getByRole("grid", { name: "全部码" });
    await expect(table.getByRole("row")).toHaveCount(4);
    await table.getByRole("row").filter({ hasText: code }).getByText(code).click();
    await expect(page).toHaveURL(new RegExp(`/codes/${code}$`));
    await expect(page.getByText("尚未绑定 —— 悬空码,扫码将走兜底页或「扫码即绑」。")).toBeVisible();

    // Bind it in the binding workbench's single-code task.
    await page.goto("/binding");
    await page.getByRole("tab", { name: /单码改绑/ }).click();
    await page.getByLabel("输入码号").fill(code.toLowerCase());
    await page.getByRole("button", { name: "加载", exact: true }).click();
    await expect(page.getByLabel("输入码号")).toHaveValue(code);
    await page.getByRole("combobox", { name: "选择商品(SKU)" }).fill("山泉水");
    await page.getByRole("option", { name: /WATER-550/ }).click();
    await page.getByRole("button", { name: "绑定", exact: true }).click();
    await expect(page.getByText("绑定成功,码已就绪 → 启衡山泉水 550ml。码不用重印,改动即时生效。")).toBeVisible();
    await expect(page.getByRole("button", { name: "改绑", exact: true })).toBeVisible();

    // A consumer scans it: the first scan activates it.
    await consumerScan(code, {
      channel: "wechat",
      geo: { cc: "CN", region: "浙江", city: "杭州" },
      device: { os: "iOS 17", browser: "微信" },
    });
    await page.goto(`/codes/${code}`);
    await expect(page.getByRole("heading", { name: "码详情" })).toBeVisible();
    await expect(page.getByText("已激活 · 改绑被冻结")).toBeVisible();
    await page.getByRole("tab", { name: "防伪" }).click();
    await expect(page.getByText("正品 · 已激活")).toBeVisible();
    const scans = page.getByRole("grid", { name: "扫码记录" });
    await expect(scans).toContainText("中国·浙江·杭州");
    await expect(scans).toContainText("iOS 17 · 微信");

    // Void needs a reason.
    await page.getByRole("button", { name: "作废", exact: true }).click();
    const dialog = page.getByRole("dialog").filter({ hasText: "作废此码?" });
    await expect(dialog).toContainText("该码已激活,作废后只能新发码替换。");
    const confirm = dialog.getByRole("button", { name: "确认作废" });
    await dialog.getByLabel("作废原因").fill("   ");
    await expect(confirm).toBeDisabled();
    await dialog.getByLabel("作废原因").fill("包装破损");
    await confirm.click();
    await expect(page.getByRole("alert", { name: "已作废" })).toBeVisible();
    await expect(page.getByRole("button", { name: "作废", exact: true })).toHaveCount(0);
    const stored = await api<{ status: string; voidReason?: string }>("GET", `/quorin/codes/${code}`);
    expect([stored.status, stored.voidReason]).toEqual(["void", "包装破损"]);
  });

  test("issues a covert mark once and checks it", async ({ page, signIn }) => {
    const { tokens } = await issueCodes(1, uniqueLabel("covert"));
    await signIn(page);
    await page.goto(`/codes/${tokens[0]}`);
    await page.getByRole("tab", { name: "防伪" }).click();
    await page.getByRole("button", { name: "签发暗码" }).click();
    const dialog = page.getByRole("dialog").filter({ hasText: "暗码已签发" });
    const mark = (await dialog.locator("code, pre").first().innerText()).trim();
    expect(mark).toMatch(/^[0-9A-Z]{10}$/);
    await dialog.getByRole("button", { name: "我已复制并保存" }).click();
    await expect(page.getByText(mark)).toHaveCount(0);
    await page.getByLabel("核验暗码").fill(mark);
    await page.getByRole("button", { name: "核验", exact: true }).click();
    await expect(page.getByText("暗码匹配 · 正品")).toBeVisible();
  });
});
