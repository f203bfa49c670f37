import { expect, test, api, issueCodes, uniqueLabel } from "./support";

test.describe("binding workbench", () => {
  test("serial import: a dry run finds a bad row; after the fix a new check, then the import", async ({
    page,
    signIn,
  }) => {
    const { tokens } = await issueCodes(3, uniqueLabel("serial"));
    const [t1, t2, t3] = tokens;
    const serial = (n: number) => `E2E-${t1.slice(2, 8)}-${n}`;
    await signIn(page);
    await page.goto("/binding");
    await page.getByRole("tab", { name: /一物一码导入/ }).click();
    await page.getByRole("button", { name: /选择商品\(SKU\)/ }).click();
    await page.getByRole("option", { name: /TEA-GIFT-01/ }).click();

    const table = page.getByLabel("码↔序列号对照表");
    const text = (third: string) =>
      `token,serial,lot\n${t1},${serial(1)},L1\n${t2},${serial(2)},L1\n${third},${serial(3)},L1`;
    await table.fill(text("NOTACODE"));
    await expect(page.getByText("③ 列映射(共 3 列 · 3 行数据)")).toBeVisible();
    const importButton = page.getByRole("button", { name: /确认导入/ });
    await expect(importButton).toBeDisabled();
    await page.getByRole("button", { name: "预检差异" }).click();
    const box = page.getByRole("region", { name: "预检结果" });
    await expect(box).toContainText("预检通过");
    await expect(box).toContainText("2 个一物一码");
    await expect(box).toContainText("1 行有问题");
    await expect(box).toContainText("码不存在");
    await expect(importButton).toHaveText("确认导入(2 可绑)");

    await table.fill(text(t3));
    await expect(importButton).toBeDisabled();
    await page.getByRole("button", { name: "预检差异" }).click();
    await expect(importButton).toHaveText("确认导入(3 可绑)");
    await importButton.click();
    await expect(page.getByText("导入完成:成功绑定 3 个一物一码。")).toBeVisible();
    await expect(importButton).toBeDisabled();

    const skus = await api<{ id: string; skuCode: string }[]>("GET", "/products/skus");
    const tea = skus.find((s) => s.skuCode === "TEA-GIFT-01")!;
    const items = await api<{ serial: string; boundToken: string }[]>(
      "GET",
      `/quorin/serialization/items?skuId=${tea.id}`,
    );
    expect(
      items
        .filter((i) => i.serial.startsWith(serial(0).slice(0, -1)))
        .map((i) => i.boundToken)
        .sort(),
    ).toEqual([...tokens].sort());
  });

  test("binds a whole batch to a landing link on the chosen domain", async ({ page, signIn }) => {
    const label = uniqueLabel("batch");
    const { batchId } = await issueCodes(4, label);
    await signIn(page);
    await page.goto("/binding");
    await page.getByRole("button", { name: /选要绑定的批次/ }).click();
    await page.getByRole("option", { name: new RegExp(label) }).click();
    await expect(page.getByText("将绑定 4 个空白待绑码")).toBeVisible();
    await page.getByRole("button", { name: "自定义链接" }).click();
    await page.getByLabel("路径(可选)").fill("@evil.example/spring");
    await page.getByRole("button", { name: "确认整批绑定 4 个码" }).click();
    await expect(page.getByText("已整批绑定:本批 4 个空白码已就绪。")).toBeVisible();
    const codes = await api<{ status: string; targetUrl: string }[]>("GET", `/quorin/codes?batchId=${batchId}`);
    expect(codes.map((c) => [c.status, new URL(c.targetUrl).host])).toEqual(
      Array(4).fill(["assigned", "qr.quorin.example"]),
    );
  });
});
