import { expect, test } from "@playwright/test";
import { signIn } from "./support";

test("the theme choice survives a reload", async ({ page }) => {
  await signIn(page, "admin");
  const group = page.getByRole("radiogroup", { name: "主题" });
  await group.getByRole("radio", { name: "深色" }).click();
  await expect(page.locator("html")).toHaveClass(/\bdark\b/);
  await page.reload();
  await expect(page.getByRole("radio", { name: "深色" })).toHaveAttribute("aria-checked", "true");
  await expect(page.locator("html")).toHaveClass(/\bdark\b/);
  expect(await page.evaluate(() => localStorage.getItem("pelkor_theme_pref"))).toBe("dark");

  await page.getByRole("radio", { name: "浅色" }).click();
  await expect(page.locator("html")).toHaveClass(/\blight\b/);
  await expect(page.locator("html")).toHaveAttribute("data-pelkor-theme", "quorin");
});
