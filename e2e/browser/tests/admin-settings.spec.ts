// Enterprise settings in Chromium against the simulator: configure OIDC
// single sign-on, test it and read the SP metadata; then the audit log shows
// those changes, filters them and exports CSV. A cloud credential is added and
// verified, an account built on it and all accounts checked; the notification
// grid and quiet hours are saved from the keyboard and read back.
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

  test("a cloud credential verified, an account on it checked with all others, both in the audit log", async ({
    page,
    signIn,
  }) => {
    const id = crypto.randomUUID().slice(0, 6);
    const credential = `E2E 华为 ${id}`;
    const account = `E2E 华为账单 ${id}`;
    await signIn(page);
    await page.goto("/members?page=cloud-credentials");
    await expect(page.getByRole("heading", { name: "云凭证" })).toBeVisible();
    await page.getByRole("button", { name: "新建凭证" }).first().click();
    const drawer = page.getByRole("dialog");
    await drawer.getByLabel(/名称/).fill(credential);
    await drawer.getByLabel("云厂商").selectOption("huawei");
    await expect(drawer.getByRole("heading", { name: "平台配置" })).toBeVisible();
    await drawer.getByLabel("AccessKeyId").fill(`HWE2E${id}KEY1`);
    await drawer.getByLabel("AccessKeySecret").fill("e2e-huawei-secret");
    await drawer.getByLabel(/Domain ID/).fill("e2e-domain");
    await drawer.getByRole("button", { name: "保存" }).click();
    await expect(drawer).toBeHidden();
    const row = page.getByRole("row").filter({ hasText: credential });
    await expect(row).toContainText("HWE2****KEY1");
    await expect(row).toContainText("待验证");
    await expect(page.locator("body")).not.toContainText("e2e-huawei-secret");

    await row.getByRole("button", { name: "验证" }).click();
    const verify = page.getByRole("dialog");
    await verify.getByRole("button", { name: "开始验证" }).click();
    await expect(verify.getByTestId("verify-result")).toContainText("凭证有效");
    await page.keyboard.press("Escape");
    await expect(verify).toBeHidden();
    await expect(row).toContainText("已验证");

    await page.goto("/members?page=cloud-accounts");
    await expect(page.getByRole("heading", { name: "云账户" })).toBeVisible();
    await page.getByRole("button", { name: "新建账户" }).first().click();
    await drawer.getByLabel(/名称/).fill(account);
    await drawer.getByLabel("关联凭证").selectOption({ label: `${credential} · 华为云` });
    await drawer.getByLabel("月度预算").fill("800");
    await drawer.getByLabel("地域").fill("cn-north-4\ncn-east-3");
    await drawer.getByRole("button", { name: "保存" }).click();
    await expect(drawer).toBeHidden();
    const accountRow = page.getByRole("row").filter({ hasText: account });
    await expect(accountRow).toContainText("待检查");
    await expect(accountRow).toContainText(credential);

    await page.getByRole("button", { name: "批量检查" }).click();
    await expect(page.getByRole("main").getByRole("status")).toHaveText(/已检查 \d+ 个账户:成功 \d+ 个,失败 \d+ 个。/);
    await expect(accountRow).toContainText("正常");
    await accountRow.getByRole("button", { name: "诊断" }).click();
    const diagnosis = page.getByRole("dialog");
    await expect(diagnosis.getByTestId("diagnosis-status")).toContainText("状态正常");
    await diagnosis.getByRole("button", { name: "关闭", exact: true }).click();
    await expect(diagnosis).toBeHidden();

    await page.goto("/members?page=audit-log");
    await page.getByLabel("资源类型").fill("cloud-credential");
    await expect(page.getByText("cloud-credential.verify").first()).toBeVisible();
    const created = page.getByRole("row").filter({ hasText: "cloud-credential.create" }).first();
    await created.click();
    const detail = page.getByRole("dialog");
    await expect(detail).toContainText(credential);
    await expect(detail).toContainText("[已隐藏]");
    await expect(detail).not.toContainText("e2e-huawei-secret");
  });

  test("the notification grid and quiet hours, saved from the keyboard and read back", async ({ page, signIn }) => {
    await signIn(page);
    await page.goto("/members?page=notifications");
    await expect(page.getByRole("heading", { name: "通知偏好", exact: true })).toBeVisible();
    const im = page.getByRole("switch", { name: "云账户超出预算 · IM" });
    const was = await im.isChecked();
    await im.focus();
    await page.keyboard.press("Space");
    await expect(im).toBeChecked({ checked: !was });
    await page.getByLabel("开始").fill("23:30");
    await page.getByLabel("结束").fill("07:00");
    await page.getByRole("switch", { name: "静默期低优通知聚合为摘要" }).check();
    await expect(page.getByText("23:30–07:00")).toBeVisible();
    await page.getByRole("button", { name: "保存 · 2" }).click();
    await expect(page.getByText("通知偏好已保存")).toBeVisible();
    await expect(page.getByRole("button", { name: "保存", exact: true })).toBeDisabled();

    await page.reload();
    await expect(page.getByRole("switch", { name: "云账户超出预算 · IM" })).toBeChecked({ checked: !was });
    await expect(page.getByLabel("开始")).toHaveValue("23:30");
    await expect(page.getByLabel("结束")).toHaveValue("07:00");
    await expect(page.getByText("聚合摘要", { exact: true })).toBeVisible();
  });
});
