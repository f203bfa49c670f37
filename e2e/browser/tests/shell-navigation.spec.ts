import { expect, test } from "@playwright/test";
import { railGroups, signIn } from "./support";

test.describe("console shell navigation", () => {
  test("a codes-only operator sees the Codes group without Code library and Inspection", async ({ page }) => {
    await signIn(page, "operator");
    expect(await railGroups(page)).toEqual(["code", "settings"]);
    await page.locator("button[data-group=code]").hover();
    const menu = page.getByRole("region", { name: "赋码", exact: true });
    await expect(menu).toBeVisible();
    await expect(menu.getByRole("link")).toHaveText(["发码", "绑定工作台", "序列化与包装", "溯源中心"]);
    await expect(menu.getByRole("link", { name: "码库" })).toHaveCount(0);
    await expect(menu.getByRole("link", { name: "防伪稽查" })).toHaveCount(0);
  });

  test("a user without business scopes sees only Settings, which goes straight to /members", async ({ page }) => {
    await signIn(page, "noscope");
    expect(await railGroups(page)).toEqual(["settings"]);
    const settings = page.locator("button[data-group=settings]");
    await settings.hover();
    await settings.click();
    await expect(page).toHaveURL(/\/members$/);
    // A group with a single item opens no menu.
    await expect(page.getByRole("region", { name: "设置" })).toHaveCount(0);
    await expect(page.getByRole("navigation", { name: "面包屑" })).toContainText("成员与角色");
  });

  test("/personal-settings has no page and lands on /dashboard", async ({ page }) => {
    await signIn(page, "admin");
    await page.goto("/personal-settings");
    await expect(page).toHaveURL(/\/dashboard$/);
    await expect(page.locator("button[data-group=dashboard]")).toHaveAttribute("aria-current", "true");
  });

  test("signed out, any console path goes to the sign-in page", async ({ page }) => {
    await page.goto("/trace");
    await expect(page).toHaveURL(/\/login$/);
  });

  test("translation files load with what shows them: none on the sign-in page, nav with the console, enterprise texts with /members", async ({
    page,
  }) => {
    const locales: string[] = [];
    page.on("request", (r) => {
      const path = new URL(r.url()).pathname;
      if (path.startsWith("/locales/")) locales.push(path);
    });
    await page.goto("/login");
    await expect(page.getByLabel("密码", { exact: true })).toBeVisible();
    await page.waitForLoadState("networkidle");
    expect(locales).toEqual([]);

    await signIn(page, "admin");
    // Rail labels come from the nav file.
    await expect(page.locator("button[data-group=dashboard]")).toContainText("总览");
    expect(locales).toContain("/locales/zh-CN/nav.json");
    expect(locales).not.toContain("/locales/zh-CN/enterpriseAdmin.json");

    await page.locator("button[data-group=settings]").click();
    await page.getByRole("link", { name: "成员与角色" }).click();
    await expect(page.getByRole("navigation", { name: "企业管理" })).toBeVisible();
    expect(locales).toContain("/locales/zh-CN/enterpriseAdmin.json");
    expect(locales.every((p) => p.startsWith("/locales/zh-CN/"))).toBe(true);
  });
});
