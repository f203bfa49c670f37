// Helpers of the console-shell specs: sign in through the real sign-in page
// against the simulator, and reach the simulator's /__sim/ test router.
import { expect, type Page } from "@playwright/test";

export const API_BASE = process.env.E2E_API_BASE ?? process.env.VITE_API_BASE ?? "http://127.0.0.1:4200/api/v1";
export const SIM_ROOT = API_BASE.replace(/\/api\/v1\/?$/, "");
export const COMPANY = process.env.SIM_DEMO_COMPANY ?? "demo";
export const PASSWORD = process.env.SIM_DEMO_PASSWORD ?? "demo1234";

export async function sim(path: string, body: unknown, method = "POST"): Promise<unknown> {
  const res = await fetch(`${SIM_ROOT}/__sim${path}`, {
    method,
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`sim ${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

/** Signs in on /login as a seeded user and waits until the console leaves the sign-in page. */
export async function signIn(page: Page, username: string, expectConsole = true): Promise<void> {
  await page.goto("/login");
  await page.getByPlaceholder("请输入公司名称").fill(COMPANY);
  await page.getByPlaceholder("请输入用户名").fill(username);
  await page.getByPlaceholder("请输入密码").fill(PASSWORD);
  await page.getByRole("button", { name: "登录", exact: true }).click();
  if (!expectConsole) return;
  // The sign-in page offers to remember the password before it leaves.
  const dontSave = page.getByRole("button", { name: "不保存" });
  const rail = page.getByRole("navigation", { name: "主导航" });
  await expect(dontSave.or(rail)).toBeVisible({ timeout: 15_000 });
  if (await dontSave.isVisible()) await dontSave.click();
  await expect(rail).toBeVisible({ timeout: 15_000 });
}

/** Visible labels of the rail's group buttons, in rail order. */
export async function railGroups(page: Page): Promise<string[]> {
  const rail = page.getByRole("navigation", { name: "主导航" });
  return rail
    .locator("button[data-group]")
    .evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.group ?? ""));
}
