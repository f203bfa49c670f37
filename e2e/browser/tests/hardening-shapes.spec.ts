// A platform answer of the wrong shape (valid JSON, wrong kind) becomes the
// page's error state inside the layout, never a crash screen.
import { expect, test } from "./support";
import type { Page } from "@playwright/test";

/** Answers `body` instead of the platform's answer for requests whose path ends with `suffix`. */
async function answerWrongly(page: Page, suffix: string, body: unknown) {
  await page.route(
    (url) => url.pathname.endsWith(suffix),
    async (route) => {
      if (route.request().method() !== "GET") return route.continue();
      // The real answer keeps its CORS headers; only the body is replaced.
      const response = await route.fetch();
      await route.fulfill({ response, body: JSON.stringify(body), contentType: "application/json" });
    },
  );
}

const cases: Array<{ name: string; path: string; endpoint: string; body: unknown }> = [
  { name: "dashboard overview as a list", path: "/dashboard", endpoint: "/quorin/reports/overview", body: [] },
  { name: "issue history as an object", path: "/issue", endpoint: "/quorin/codes/batches", body: {} },
  { name: "binding batches as null", path: "/binding", endpoint: "/quorin/codes/batches", body: null },
  { name: "code library as an object", path: "/code-library", endpoint: "/quorin/codes", body: {} },
  { name: "anomalies as an object", path: "/antiforgery", endpoint: "/quorin/audit-panel/anomalies", body: {} },
  { name: "products with an object for data", path: "/serialization", endpoint: "/products", body: { data: {} } },
  { name: "suppression list as an object", path: "/compliance", endpoint: "/quorin/suppression", body: {} },
];

test.describe("wrong-shaped answers", () => {
  for (const c of cases) {
    test(`${c.name}: an error state in the layout`, async ({ page, signIn }) => {
      await signIn(page);
      await answerWrongly(page, c.endpoint, c.body);
      await page.goto(c.path);
      await expect(page.getByText(/平台答复格式不符/).first()).toBeVisible();
      await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
      await expect(page.getByText("Unexpected Application Error")).toHaveCount(0);
    });
  }

  test("a notification whose title is an object is left out, the bell keeps working", async ({ page, signIn }) => {
    await signIn(page);
    await page.route(
      (url) => url.pathname.endsWith("/notifications"),
      async (route) => {
        const response = await route.fetch();
        const good = { id: "n-good", title: "正常的通知", body: "", createdAt: Date.now(), isRead: false };
        const bad = { ...good, id: "n-bad", title: { zh: "对象标题" } };
        await route.fulfill({ response, json: { data: [bad, good], total: 2, unread: 2 } });
      },
    );
    await page.goto("/dashboard");
    await page.getByRole("button", { name: /通知/ }).first().click();
    await expect(page.getByText("正常的通知").first()).toBeVisible();
    await expect(page.getByText("Unexpected Application Error")).toHaveCount(0);
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  });
});
