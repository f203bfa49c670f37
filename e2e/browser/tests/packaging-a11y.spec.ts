import { expect, test } from "./support";

type Builder = Awaited<ReturnType<Parameters<Parameters<typeof test>[2]>[0]["axe"]>>;

// Colour contrast of the UI kit's floating field labels belongs to the theme;
// here: names, roles and the pages' own markup.
async function serious(builder: Builder) {
  const result = await builder.disableRules(["color-contrast"]).analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map(
      (v) =>
        `${v.id}: ${v.nodes
          .map((n) => `${n.target.join(" ")} ${n.html.slice(0, 120)}`)
          .slice(0, 3)
          .join(", ")}`,
    );
}

test.describe("accessibility of the packaging, trace and inspection pages", () => {
  test("the three serialization tasks, the trace centre and the inspection page have no serious violations", async ({
    page,
    signIn,
    axe,
  }) => {
    await signIn(page);
    await page.goto("/serialization");
    await expect(page.getByRole("grid", { name: "公司商品" })).toBeVisible();
    expect(await serious(await axe(page))).toEqual([]);
    await page
      .getByRole("button", { name: /扫码装箱/ })
      .first()
      .click();
    await page.getByRole("button", { name: "新建盒码" }).click();
    await expect(page.getByRole("textbox", { name: "扫码或输入要装入的码" })).toBeVisible();
    expect(await serious(await axe(page))).toEqual([]);
    await page.getByRole("button", { name: "看此箱层级" }).click();
    await expect(page.getByText(/^它含哪些/)).toBeVisible();
    expect(await serious(await axe(page))).toEqual([]);

    await page.goto("/trace");
    await expect(page.getByText("查任意 token 的生产链")).toBeVisible();
    expect(await serious(await axe(page))).toEqual([]);

    await page.goto("/antiforgery");
    await expect(page.getByRole("grid", { name: "风险事件" })).toBeVisible();
    expect(await serious(await axe(page))).toEqual([]);
  });
});
