import AxeBuilder from "@axe-core/playwright";
import { expect, test } from "@playwright/test";
import { signIn } from "./support";

async function seriousViolations(page: import("@playwright/test").Page) {
  const result = await new AxeBuilder({ page }).analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map(
      (v) =>
        `${v.id}: ${v.nodes
          .map((n) => n.target.join(" "))
          .slice(0, 3)
          .join(", ")}`,
    );
}

test("the sign-in page has no serious accessibility violations", async ({ page }) => {
  await page.goto("/login");
  await expect(page.getByPlaceholder("请输入公司名称")).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});

test("the console layout has no serious accessibility violations", async ({ page }) => {
  await signIn(page, "admin");
  await expect(page.getByRole("navigation", { name: "面包屑" })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
  await page.locator("button[data-group=code]").hover();
  await expect(page.getByRole("region", { name: "赋码", exact: true })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});
