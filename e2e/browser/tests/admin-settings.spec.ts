// Enterprise settings in Chromium against the simulator: configure OIDC
// single sign-on, test it and read the SP metadata; then the audit log shows
// those changes, filters them and exports CSV.
import { readFile } from "node:fs/promises";
import { expect, test } from "./support";

test.describe("enterprise settings", () => {
  test("single sign-on, then the audit log of those changes", async ({ page, signIn }) => {
    const name = `Okta ${crypto.randomUUID().slice(0, 6)}`;
    await signIn(page);
    await page.goto("/members?page=sso");
    await expect(page.getByRole("heading", { name: "单点登录" })).toBeVisible();
    await page.getByRole("button", { name: "新建配置" }).first().click();
    const drawer = page.getByRole("dialog");
    await drawer.getByLabel(/名称/).fill(name);
    await drawer.getByLabel("Issuer").fill("https://login.okta.example");
    await drawer.getByLabel("Client ID").fill("e2e-client");
    await drawer.getByLabel("Client Secret").fill("e2e-secret-value");
    await drawer.getByRole("button", { name: "保存" }).click();
    await expect(drawer).toBeHidden();
    const row = page.getByRole("row").filter({ hasText: name });
    await expect(row).toBeVisible();

    // Editing leaves the secret blank; saving keeps it (the test still finds one).
    await row.getByRole("button", { name: "编辑" }).click();
    await expect(drawer.getByLabel("Client Secret")).toHaveValue("");
    await drawer.getByRole("button", { name: "保存" }).click();
    await expect(drawer).toBeHidden();
    await row.getByRole("button", { name: "测试配置" }).click();
    const test = page.getByRole("dialog");
    await test.getByRole("button", { name: "执行校验" }).click();
    await expect(test.getByText("全部校验通过")).toBeVisible();
    await expect(test.getByText("clientSecret · 已配置")).toBeVisible();
    await test.getByRole("button", { name: "关闭" }).first().click();

    const saml = page.getByRole("row").filter({ hasText: "集团 ADFS" });
    await saml.getByRole("button", { name: "SP 元数据" }).click();
    const meta = page.getByRole("dialog");
    await meta.getByRole("button", { name: "加载元数据" }).click();
    await expect(meta.getByTestId("sso-metadata")).toContainText("<md:EntityDescriptor");
    await meta.getByRole("button", { name: "关闭" }).first().click();

    await page.goto("/members?page=audit-log");
    await expect(page.getByRole("heading", { name: "操作日志" })).toBeVisible();
    await page.getByLabel("资源类型").fill("sso");
    await expect(page.getByText("sso.create").first()).toBeVisible();
    await expect(page.getByText("sso.update").first()).toBeVisible();
    await page.getByText("sso.create").first().click();
    const detail = page.getByRole("dialog");
    await expect(detail).toContainText(name);
    await expect(detail).toContainText("[已隐藏]");
    await expect(detail).not.toContainText("e2e-secret-value");
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "导出" }).click();
    const download = page.waitForEvent("download");
    await page.getByText("导出为 CSV").click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^quorin-audit-logs-.*\.csv$/);
    const csv = await readFile((await file.path())!, "utf8");
    expect(csv).toContain("sso.create");
    expect(csv).not.toContain("role.update");
    await expect(page.getByText("已开始下载 CSV 文件。")).toBeVisible();
  });

  test("an IM integration: configure it without its secret coming back, then test it", async ({ page, signIn }) => {
    await signIn(page);
    await page.goto("/members?page=integrations");
    await expect(page.getByRole("heading", { name: "集成设置" })).toBeVisible();
    const feishu = page.getByRole("region", { name: "飞书" });
    await feishu.getByRole("button", { name: "配置" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel("App ID").fill("cli_e2e");
    await dialog.getByLabel("App Secret").fill("e2e-feishu-secret");
    await dialog.getByRole("button", { name: "保存" }).click();
    await expect(dialog).toBeHidden();
    await expect(feishu.getByText("已配置")).toBeVisible();
    await expect(feishu.getByText("••••••••")).toBeVisible();
    await expect(page.locator("body")).not.toContainText("e2e-feishu-secret");

    await feishu.getByRole("button", { name: "测试连接" }).click();
    const result = page.getByRole("dialog");
    await expect(result.getByText(/凭证有效,已成功换取访问令牌/)).toBeVisible();
    await expect(result).toContainText("/integrations/events/feishu");
  });
});
