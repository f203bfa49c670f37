import { expect, test } from "./support";

test.describe("sign-in in an ordinary browser", () => {
  test("a wrong password shows the platform message", async ({ page, fillLogin }) => {
    await page.goto("/login");
    await fillLogin(page, { password: "wrong-password" });
    await page.getByRole("button", { name: "登录", exact: true }).click();
    await expect(page.getByRole("alert")).toHaveText("公司名称、用户名或密码错误");
    await expect(page).toHaveURL(/\/login$/);
  });

  test("signing in lands in the console; history and saved password come back within the session", async ({
    page,
    fillLogin,
  }) => {
    await page.goto("/login");
    await expect(page.getByRole("combobox")).toHaveCount(0);
    await fillLogin(page);
    await page.getByLabel("密码", { exact: true }).press("Enter");
    await page.getByRole("button", { name: "保存", exact: true }).click();
    await page.waitForURL((url) => !url.pathname.startsWith("/login"));
    expect(await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))).toContain("accessToken");
    expect(await page.evaluate(() => localStorage.getItem("company_name"))).toBe("demo");

    await page.goto("/login");
    await expect(page.getByRole("combobox", { name: "公司名称" })).toHaveValue("demo");
    await expect(page.getByLabel("用户名", { exact: true })).toHaveValue("admin");
    await expect(page.getByLabel("密码", { exact: true })).toHaveValue("demo1234");
    await expect(page.getByRole("button", { name: "已保存密码 · 点击清除" })).toBeVisible();
    const history = await page.evaluate(() => localStorage.getItem("pelkor_login_history") ?? "");
    expect(history).not.toContain("demo1234");

    // A new browser session has no key any more: the password reads as absent.
    await page.evaluate(() => sessionStorage.removeItem("pelkor_enc_key"));
    await page.reload();
    await expect(page.getByLabel("用户名", { exact: true })).toHaveValue("admin");
    await expect(page.getByLabel("密码", { exact: true })).toHaveValue("");
  });

  test("a company that enforces single sign-on hides the password form", async ({ page }) => {
    await page.goto("/login");
    await page.getByLabel("公司名称", { exact: true }).fill("northstar");
    await expect(page.getByText("该企业已启用强制 SSO 登录,请使用下方第三方账号登录")).toBeVisible();
    await expect(page.getByLabel("密码", { exact: true })).toHaveCount(0);
    await page.getByLabel("公司名称", { exact: true }).fill("");
    await expect(page.getByLabel("密码", { exact: true })).toBeVisible();
  });

  test("a single sign-on button goes to the provider through the platform", async ({ page }) => {
    await page.goto("/login");
    await page.getByRole("button", { name: "使用飞书登录" }).click();
    await expect(page.getByRole("alert")).toHaveText("请先输入公司名称,再使用第三方账号登录");
    await page.getByLabel("公司名称", { exact: true }).fill("demo");
    await page.getByRole("button", { name: "使用飞书登录" }).click();
    // The simulator has no identity provider and sends the browser straight back.
    await page.waitForURL((url) => url.searchParams.get("sso") === "unavailable");
    expect(new URL(page.url()).searchParams.get("provider")).toBe("feishu");
  });

  test("signing out returns to the sign-in page", async ({ page, signIn }) => {
    await signIn(page);
    await page.getByRole("button", { name: "用户菜单" }).click();
    await page.getByRole("menuitem", { name: "退出登录" }).click();
    await page.waitForURL(/\/login$/);
    expect(await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))).toBeNull();
    // Signed out, the console sends every route back here.
    await page.goto("/dashboard");
    await page.waitForURL(/\/login$/);
  });

  test("the sign-in page has no serious accessibility violations", async ({ page, axe }) => {
    await page.goto("/login");
    await expect(page.getByRole("heading", { name: "Pelkor Quorin" })).toBeVisible();
    const result = await (await axe(page)).analyze();
    const serious = result.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    expect(serious.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`)).toEqual([]);
  });
});
