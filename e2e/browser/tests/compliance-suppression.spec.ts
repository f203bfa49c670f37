import { chooseRowAction, expect, test, api } from "./support";

interface Entry {
  id: string;
  identifierValue: string;
  history?: Array<{ action: string; reason?: string }>;
}

test.describe("compliance", () => {
  test("an opt-out appears in the list, is found by search and is lifted with a reason that the platform keeps", async ({
    page,
    signIn,
  }) => {
    const email = `e2e.${crypto.randomUUID().slice(0, 8)}@example.com`;
    await signIn(page);
    await page.goto("/compliance");
    await expect(page.getByText("加载抑制名单…")).toHaveCount(0);

    const add = page.getByRole("button", { name: "加入抑制名单" });
    await expect(add).toBeDisabled();
    await page.getByRole("textbox", { name: "邮箱", exact: true }).fill(`  ${email} `);
    await page.getByRole("textbox", { name: "原因(可选)", exact: true }).fill("来电要求退订");
    await add.click();
    await expect(page.getByText("已退订 1 个标识(此后回灌/触达将跳过)")).toBeVisible();
    await expect(page.getByRole("textbox", { name: "邮箱", exact: true })).toHaveValue("");
    await expect(page.getByRole("textbox", { name: "原因(可选)", exact: true })).toHaveValue("来电要求退订");

    const search = page.getByLabel("搜索标识");
    await search.fill(email.slice(0, 12).toUpperCase());
    const table = page.getByRole("grid", { name: "抑制名单" });
    await expect(table.getByRole("row").filter({ hasText: email })).toHaveCount(1);
    await search.fill("no-such-identifier");
    await expect(page.getByText("无匹配标识")).toBeVisible();
    await search.fill(email);

    const entry = (await api<Entry[]>("GET", "/quorin/suppression")).find((e) => e.identifierValue === email)!;
    const row = table.getByRole("row").filter({ hasText: email });
    await chooseRowAction(page, row, "解除抑制");
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText(`将把 ${email} 移出抑制名单`);
    const confirm = dialog.getByRole("button", { name: "解除抑制" });
    await expect(confirm).toBeDisabled();
    await dialog.getByLabel("解除原因(合规留痕)").fill("   ");
    await expect(confirm).toBeDisabled();
    await dialog.getByLabel("解除原因(合规留痕)").fill("用户书面同意重新接收");
    await confirm.click();
    await expect(page.getByText(`已解除抑制 ${email}(此后回灌/触达会重新包含该标识)`)).toBeVisible();
    await expect(table.getByRole("row").filter({ hasText: email })).toHaveCount(0);

    // The reason reached the platform's trail.
    const trail = await api<Entry>("GET", `/quorin/suppression/${entry.id}`);
    expect(trail.history?.at(-1)).toMatchObject({ action: "lifted", reason: "用户书面同意重新接收" });
    expect((await api<Entry[]>("GET", "/quorin/suppression")).some((e) => e.identifierValue === email)).toBe(false);
  });

  test("a refused removal is shown in the dialog, which stays open, and the entry stays", async ({ page, signIn }) => {
    const phone = `+86139${String(Date.now()).slice(-8)}`;
    await api("POST", "/quorin/suppression/opt-out", { phone });
    await signIn(page);
    await page.goto("/compliance");
    await expect(page.getByText("加载抑制名单…")).toHaveCount(0);
    await page.getByLabel("搜索标识").fill(phone);
    const table = page.getByRole("grid", { name: "抑制名单" });
    const row = table.getByRole("row").filter({ hasText: phone });
    await expect(row).toHaveCount(1);
    await page.route(/\/quorin\/suppression\/[^/?]+\?reason=/, (route) =>
      route.fulfill({
        status: 403,
        contentType: "application/json",
        body: '{"message":"权限不足: 需要 quorin:profile:manage"}',
      }),
    );
    await chooseRowAction(page, row, "解除抑制");
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel("解除原因(合规留痕)").fill("测试");
    await expect(dialog.getByText("2/500")).toBeVisible();
    await dialog.getByRole("button", { name: "解除抑制" }).click();
    // The refusal shows in the dialog, which stays open with the reason.
    await expect(dialog.getByRole("alert").filter({ hasText: "权限不足" })).toBeVisible();
    await expect(dialog.getByLabel("解除原因(合规留痕)")).toHaveValue("测试");
    await expect(page.getByText(/已解除抑制/)).toHaveCount(0);
    await dialog.getByRole("button", { name: "取消" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(row).toHaveCount(1);
  });
});
