import type { Page } from "@playwright/test";
import { API_BASE, expect, test } from "./support";

// The platform goes away mid-session: the browser's requests to it are refused
// the way a stopped simulator refuses them, then it comes back.
async function outage(page: Page, down: boolean) {
  await page.unroute(`${API_BASE}/**`);
  if (down) await page.route(`${API_BASE}/**`, (route) => route.abort("connectionrefused"));
}

/** Moves inside the console without a page load (a load would need the platform for the session). */
async function visit(page: Page, path: string) {
  await page.evaluate((p) => {
    window.history.pushState({}, "", p);
    window.dispatchEvent(new PopStateEvent("popstate"));
  }, path);
  await page.waitForURL((url) => url.pathname === path.split("?")[0]);
}

// Every page whose first screen reads the platform.
const PAGES = [
  "/issue",
  "/binding",
  "/serialization",
  "/code-library",
  "/antiforgery",
  "/compliance",
  "/campaigns",
  "/playbooks",
  "/round-trip",
  "/loyalty",
  "/promoters",
  "/profiles",
  "/receipts",
  "/segments",
  "/devportal",
  "/integrations",
  "/credentials",
  "/domains",
  "/experiences",
  // Last: the console opens on it, so it is left before being visited again.
  "/dashboard",
];

test.describe("a platform outage", () => {
  test("every page shows failed loads with the connection notice, never zeros or empty lists", async ({
    page,
    signIn,
  }) => {
    test.setTimeout(120_000);
    await signIn(page);
    await outage(page, true);
    // One notice for the whole console, above whatever page is open.
    const notice = page.getByRole("status").filter({ hasText: /无法连接平台/ });
    const wrong: string[] = [];
    for (const path of PAGES) {
      await visit(page, path);
      const main = page.getByRole("main");
      const failed = main.getByText("加载失败").first();
      await expect.soft(failed, path).toBeVisible({ timeout: 10_000 });
      await expect.soft(main.getByText(/^无法连接平台/).first(), path).toBeVisible({ timeout: 1_000 });
      await expect.soft(notice, path).toBeVisible({ timeout: 1_000 });
      // What would read as an answer the page did not get.
      // A card whose own read is still on its way may not have failed yet: give it a moment.
      for (const looksLikeData of [/^0 条$/, /^暂无/, /^共 0 /, /全部已绑定/]) {
        const shown = await expect
          .poll(() => main.getByText(looksLikeData).count(), { timeout: 3_000 })
          .toBe(0)
          .then(() => false)
          .catch(() => true);
        if (shown) wrong.push(`${path}: ${looksLikeData}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  test("a query keeps its input through the outage and the page recovers when the platform is back", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    await visit(page, "/code-library");
    const main = page.getByRole("main");
    await expect(main.getByRole("grid", { name: "全部码" }).getByRole("row").nth(1)).toBeVisible();
    await outage(page, true);
    // A filter changed while the platform is away: the load fails, the notice shows, the input stays.
    const batchFilter = main.getByLabel("批次 ID(可选)");
    await batchFilter.fill("B-OUTAGE-1");
    const notice = page.getByRole("status").filter({ hasText: /无法连接平台/ });
    await expect(notice).toBeVisible();
    await expect(batchFilter).toHaveValue("B-OUTAGE-1");
    await visit(page, "/antiforgery");
    await expect(main.getByText(/^无法连接平台/).first()).toBeVisible();
    await outage(page, false);
    // The notice asks again by itself and goes once the platform answers.
    await expect(notice).toBeHidden({ timeout: 15_000 });
    // Cards that poll may already be back; the others come back on "重试", which
    // a user presses until none is left.
    await expect(async () => {
      const retry = main.getByRole("button", { name: "重试" });
      if ((await retry.count()) > 0) await retry.first().click();
      await expect(main.getByText("加载失败")).toHaveCount(0, { timeout: 1_000 });
    }).toPass({ timeout: 15_000 });
    await expect(main.getByRole("heading", { name: "验真结果分布" })).toBeVisible();
  });
});

test.describe("feedback after actions", () => {
  test("an export says where its file went", async ({ page, signIn }) => {
    await signIn(page);
    await visit(page, "/dashboard");
    const saved = page.waitForEvent("download");
    await page.getByRole("button", { name: "导出趋势 CSV" }).click();
    expect((await saved).suggestedFilename()).toBe("quorin-trend.csv");
    await expect(page.getByText("「quorin-trend.csv」已交给浏览器下载,保存位置见浏览器的下载列表。")).toBeVisible();
  });
});
