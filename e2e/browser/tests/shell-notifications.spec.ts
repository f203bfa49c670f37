import { expect, test } from "@playwright/test";
import { sim, signIn } from "./support";

test("a notification pushed by the platform shows a toast and raises the badge", async ({ page }) => {
  await signIn(page, "operator");
  const bell = page.getByRole("button", { name: /^通知/ });
  await expect(bell).toBeVisible();
  const badge = page.getByTestId("notification-badge");
  // The stream sends the count on connect; wait for it before pushing.
  await expect(badge).toBeVisible({ timeout: 10_000 });
  const before = Number(await badge.textContent());

  const title = `批次完成 ${Date.now()}`;
  await sim("/notify", {
    username: "operator",
    title,
    body: "共 100 枚码已生成",
    severity: "warning",
    type: "code.batch.completed",
    category: "code",
  });

  const toast = page.getByTestId("notification-toast").filter({ hasText: title });
  await expect(toast).toBeVisible({ timeout: 10_000 });
  await expect(badge).toHaveText(String(before + 1));

  // Opening the toast marks it read and shows it in the centre.
  await toast.click();
  const centre = page.getByRole("dialog");
  await expect(centre.getByRole("heading", { name: title })).toBeVisible();
  await expect(badge).toHaveText(String(before));
});
