import { SIM_URL, expect, test, api, issueCodes } from "./support";

test.describe("traceability centre", () => {
  test("appends nodes to the chain on screen and shows the SKU origin table", async ({ page, signIn }) => {
    const { tokens } = await issueCodes(2);
    const [shown, typed] = tokens as [string, string];
    await signIn(page);
    await page.goto("/trace");
    await expect(page.getByText("查任意 token 的生产链")).toBeVisible();

    await page.getByLabel("token", { exact: true }).fill(` ${shown} `);
    await page.getByRole("button", { name: "查链" }).click();
    await expect(page.getByText("该 token 暂无溯源节点")).toBeVisible();

    // Stage defaults to 原料; the note is optional.
    await page.getByLabel("备注(可选)").fill("  千岛湖一号井  ");
    await page.getByRole("button", { name: "录入" }).click();
    await expect(page.getByText("已录入原料节点")).toBeVisible();
    await expect(page.getByLabel("备注(可选)")).toHaveValue("");
    const timeline = page.getByRole("list", { name: "溯源时间线" });
    await expect(page.getByText(/^节点\(1\)/)).toBeVisible();
    await expect(timeline.getByRole("listitem")).toHaveCount(1);
    await expect(timeline).toContainText("原料");
    await expect(timeline).toContainText("千岛湖一号井");

    // Typing another code without querying it neither moves where nodes go nor looks as if it did:
    // "录入" waits until the field names the chain on screen again.
    await page.getByLabel("token", { exact: true }).fill(typed);
    await expect(page.getByText(`追加到 ${shown}`)).toBeVisible();
    await expect(page.getByText("token 已改动:先「查链」查看该码,再录入节点。")).toBeVisible();
    await expect(page.getByRole("button", { name: "录入" })).toBeDisabled();
    await page.getByLabel("token", { exact: true }).fill(shown);
    await page.getByRole("button", { name: /阶段/ }).click();
    await page.getByRole("option", { name: "质检" }).click();
    await page.getByRole("button", { name: "录入" }).click();
    await expect(page.getByText("已录入质检节点")).toBeVisible();
    await expect(timeline.getByRole("listitem")).toHaveCount(2);
    await expect(timeline.getByRole("listitem").nth(1)).toContainText("质检");
    expect(await api<unknown[]>("GET", `/quorin/trace/tokens/${shown}`)).toHaveLength(2);
    expect(await api<unknown[]>("GET", `/quorin/trace/tokens/${typed}`)).toHaveLength(0);
    const stored = await api<{ stage: string; data?: { note?: string } }[]>("GET", `/quorin/trace/tokens/${shown}`);
    expect(stored.map((n) => [n.stage, n.data?.note])).toEqual([
      ["raw_material", "千岛湖一号井"],
      ["qc", undefined],
    ]);

    const seed = (await (await fetch(`${SIM_URL}/__sim/codes/seed`)).json()) as { waterSkuId: string };
    await page.getByLabel("skuId").fill(seed.waterSkuId);
    await page.getByRole("button", { name: "查询" }).click();
    const table = page.getByRole("grid", { name: "SKU 静态溯源" });
    await expect(table.getByRole("row").filter({ hasText: "产地" })).toContainText("浙江杭州 · 千岛湖");
    await expect(table.getByRole("row").filter({ hasText: "认证" })).toContainText("SC 生产许可、HACCP");
  });
});
