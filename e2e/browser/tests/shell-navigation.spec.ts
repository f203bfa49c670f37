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
});
