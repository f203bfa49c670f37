import { expect, test } from "@playwright/test";
import { sim, signIn } from "./support";

test.describe("product access gate", () => {
  test.afterEach(async () => {
    await sim("/grant", { username: "lapsed", granted: false });
  });

  test("a user without the product grant is kept out, and both buttons work", async ({ page }) => {
    await signIn(page, "lapsed", false);
    await expect(page.getByRole("heading", { name: "无法进入此应用" })).toBeVisible({ timeout: 15_000 });
    await expect(page.getByText("当前账号未获授权使用此应用，请联系管理员单独授权。")).toBeVisible();
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeHidden();

    // Granted meanwhile: checking again lets the user in.
    await sim("/grant", { username: "lapsed", granted: true });
    await page.getByRole("button", { name: "重新检查" }).click();
    await expect(page.getByRole("heading", { name: "无法进入此应用" })).toBeHidden({ timeout: 15_000 });
    await page.goto("/");
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible({ timeout: 15_000 });

    // Withdrawn again: the next check (on focus) closes the console; sign out from the gate.
    await sim("/grant", { username: "lapsed", granted: false });
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await expect(page.getByRole("heading", { name: "无法进入此应用" })).toBeVisible({ timeout: 15_000 });
    await page.getByRole("button", { name: "退出当前账号" }).click();
    await expect(page).toHaveURL(/\/login$/, { timeout: 15_000 });
    expect(await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))).toBeNull();
  });
});
