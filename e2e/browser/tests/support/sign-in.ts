// Signing in through the real sign-in page against the simulator.
import { expect, type Page } from "@playwright/test";
import { DEMO, type Credentials } from "./env.ts";

export async function fillLogin(page: Page, who: Partial<Credentials> = {}) {
  const { company, username, password } = { ...DEMO, ...who };
  await page.getByLabel("公司名称", { exact: true }).fill(company);
  await page.getByLabel("用户名", { exact: true }).fill(username);
  await page.getByLabel("密码", { exact: true }).fill(password);
}

/**
 * Signs in on /login as a seeded user (a user name, or credentials over the
 * demo administrator's) and, unless `expectConsole` is false, waits until the
 * console's own chrome is up.
 */
export async function signIn(page: Page, who: string | Partial<Credentials> = {}, expectConsole = true): Promise<void> {
  await page.goto("/login");
  await fillLogin(page, typeof who === "string" ? { username: who } : who);
  await page.getByRole("button", { name: "登录", exact: true }).click();
  if (!expectConsole) return;
  // The sign-in page offers to remember the password before it leaves.
  const dontSave = page.getByRole("button", { name: "不保存" });
  const menu = page.getByRole("button", { name: "用户菜单" });
  await expect(dontSave.or(menu)).toBeVisible({ timeout: 15_000 });
  if (await dontSave.isVisible()) await dontSave.click();
  await page.waitForURL((url) => !url.pathname.startsWith("/login"));
  // The full page load after sign-in has finished once the console's own chrome is up.
  await expect(menu).toBeVisible({ timeout: 15_000 });
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible({ timeout: 15_000 });
}
