// Page helpers several specs share.
import { expect, type Locator, type Page } from "@playwright/test";

/**
 * Picks an item of a table row's action menu. A list may redraw right after
 * it loads (a late answer replaces its rows), which can swallow the first
 * press on the menu button, so the menu is opened until the item shows. A menu
 * still closing (after Escape, say) would answer for the item, so it is waited
 * out first.
 */
export async function chooseRowAction(page: Page, row: Locator, item: string) {
  await expect(page.getByRole("menu")).toHaveCount(0);
  await expect(async () => {
    await row.getByRole("button", { name: "行操作" }).click();
    await expect(page.getByRole("menuitem", { name: item })).toBeVisible({ timeout: 1500 });
  }).toPass({ timeout: 10_000 });
  await page.getByRole("menuitem", { name: item }).click();
}

/** Visible labels of the rail's group buttons, in rail order. */
export async function railGroups(page: Page): Promise<string[]> {
  const rail = page.getByRole("navigation", { name: "主导航" });
  return rail
    .locator("button[data-group]")
    .evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.group ?? ""));
}
