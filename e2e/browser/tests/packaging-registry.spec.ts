import { expect, test, api } from "./support";

const SKU_PATH = /\/products\/[^/]+\/variants\/default\/skus$/;

test.describe("product registry", () => {
  test("creates, renames in its own dialog, views items of and deletes a product", async ({ page, signIn }) => {
    page.on("dialog", (d) => {
      throw new Error(`unexpected browser dialog: ${d.message()}`);
    });
    const name = `e2e 商品 ${crypto.randomUUID().slice(0, 6)}`;
    await signIn(page);
    await page.goto("/serialization");
    await page.getByLabel("新建商品名").fill(`  ${name}  `);
    await page.getByLabel("新建商品名").press("Enter");
    await expect(page.getByText(`商品「${name}」已建(公司商品库,supply 也可见)。`)).toBeVisible();
    await expect(page.getByLabel("新建商品名")).toHaveValue("");
    const row = page.getByRole("row").filter({ hasText: name });
    await expect(row).toContainText("在售");

    await row.getByRole("button", { name: "改名" }).click();
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByText("改商品名")).toBeVisible();
    const title = dialog.getByRole("textbox");
    await expect(title).toHaveValue(name);
    await title.fill(`   ${name} `);
    await expect(dialog.getByRole("button", { name: "保存" })).toBeDisabled();
    await title.fill(`${name} 改`);
    await dialog.getByRole("button", { name: "保存" }).click();
    await expect(page.getByText("已改名。")).toBeVisible();
    const renamed = page.getByRole("row").filter({ hasText: `${name} 改` });
    await expect(renamed).toHaveCount(1);

    await renamed.getByRole("button", { name: "看件" }).click();
    await expect(page.getByText("可售 SKU:")).toBeVisible();
    await expect(page.getByRole("button", { name: new RegExp(`^${name.slice(0, 40)}-[a-z0-9]{5}$`) })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    await expect(page.getByText("该 SKU 还没有件")).toBeVisible();

    await renamed.getByRole("button", { name: "删除" }).click();
    await expect(page.getByRole("dialog").getByText("删除商品?")).toBeVisible();
    await page.getByRole("dialog").getByRole("button", { name: "删除" }).click();
    await expect(page.getByText(`已删除「${name} 改」。`)).toBeVisible();
    await expect(page.getByRole("row").filter({ hasText: name })).toHaveCount(0);
    // The item view of the deleted product is gone too.
    await expect(page.getByText("可售 SKU:")).toHaveCount(0);
  });

  test("a product left without its SKU is reported, and the SKU can be retried or the product removed", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    await page.goto("/serialization");
    // The catalogue fails the SKU once, after the product was created.
    const failOnce = async () => {
      await page.route(
        SKU_PATH,
        (route) =>
          route.fulfill({
            status: 503,
            contentType: "application/json",
            body: JSON.stringify({ message: "商品库暂不可用" }),
          }),
        { times: 1 },
      );
    };

    const kept = `e2e 补建 ${crypto.randomUUID().slice(0, 6)}`;
    await failOnce();
    await page.getByLabel("新建商品名").fill(kept);
    await page.getByRole("button", { name: "建商品", exact: true }).click();
    await expect(page.getByText(`商品「${kept}」已建,但它的默认 SKU 没建成`)).toBeVisible();
    await expect(page.getByText("商品库暂不可用", { exact: true })).toBeVisible();
    await expect(page.getByRole("row").filter({ hasText: kept })).toHaveCount(1);
    await page.getByRole("button", { name: "重试建 SKU" }).click();
    await expect(page.getByText(`商品「${kept}」已建(公司商品库,supply 也可见)。`)).toBeVisible();
    await expect(page.getByRole("button", { name: "重试建 SKU" })).toHaveCount(0);
    const products = (await api<{ data: { id: string; title: string }[] }>("GET", "/products?pageSize=200")).data;
    const product = products.find((p) => p.title === kept)!;
    const detail = await api<{ skus: { skuCode: string }[] }>("GET", `/products/${product.id}`);
    expect(detail.skus).toHaveLength(1);

    const dropped = `e2e 撤销 ${crypto.randomUUID().slice(0, 6)}`;
    await failOnce();
    await page.getByLabel("新建商品名").fill(dropped);
    await page.getByRole("button", { name: "建商品", exact: true }).click();
    await page.getByRole("button", { name: "删除该商品" }).click();
    await expect(page.getByText(`已删除「${dropped}」。`)).toBeVisible();
    await expect(page.getByRole("row").filter({ hasText: dropped })).toHaveCount(0);
    const after = (await api<{ data: { title: string }[] }>("GET", "/products?pageSize=200")).data;
    expect(after.some((p) => p.title === dropped)).toBe(false);
  });
});
