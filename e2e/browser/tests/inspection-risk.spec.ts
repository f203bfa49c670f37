import { chooseRowAction, expect, test, sim } from "./support";

test.describe("risk events", () => {
  test("blacklisting needs a reason; a disposed event shows the outcome and offers no more dispositions", async ({
    page,
    signIn,
  }) => {
    const subjectId = `dev_e2e_${crypto.randomUUID().slice(0, 8)}`;
    await sim("/risk/events", {
      subjectType: "device",
      subjectId,
      score: 97,
      reasons: ["e2e 批量扫码"],
      signals: { scans: 99 },
    });
    await signIn(page);
    await page.goto("/antiforgery");
    await expect(page.getByText("加载防伪稽查…")).toHaveCount(0);
    const subject = `device:${subjectId}`;
    const row = page.getByRole("row").filter({ hasText: subject });
    await expect(row).toContainText("未处置");
    // Labels, not the engine's raw words.
    await expect(row).toContainText("高风险");
    await expect(row).not.toContainText("high");

    await chooseRowAction(page, row, "拉黑对象");
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByText("拉黑对象?")).toBeVisible();
    await expect(dialog).toContainText(`对象 ${subject} · 评分 97 · 分档 高风险 · 当前处置 拦截`);
    const confirm = dialog.getByRole("button", { name: "拉黑对象" });
    await expect(confirm).toBeDisabled();
    await dialog.getByLabel("处置原因").fill("   ");
    await expect(confirm).toBeDisabled();
    await dialog.getByLabel("处置原因").fill("黄牛设备");
    await confirm.click();

    await expect(page.getByText(`已对 ${subject} 执行「拉黑对象」处置。`)).toBeVisible();
    await expect(row).toContainText("已拉黑");
    await expect(row).toContainText("原因:黄牛设备");
    await row.getByRole("button", { name: "行操作" }).click();
    for (const item of ["确认风险(维持处置)", "加入白名单", "拉黑对象", "转人工复核"]) {
      await expect(page.getByRole("menuitem", { name: item })).toHaveAttribute("aria-disabled", "true");
    }
    await page.keyboard.press("Escape");

    // The detail shows the reasons and the signals.
    await row.getByText(subject).click();
    await expect(page.getByRole("dialog").getByText("reasons:e2e 批量扫码 · scans:99")).toBeVisible();
  });
});
