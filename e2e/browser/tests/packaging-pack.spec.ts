import { expect, test, api, children, issueCodes } from "./support";

test.describe("packing by scanning", () => {
  test("packs three codes into a new box, a second finish adds nothing, the hierarchy shows them and one is unpacked", async ({
    page,
    signIn,
  }) => {
    const { tokens } = await issueCodes(3);
    await signIn(page);
    await page.goto("/serialization");
    await page
      .getByRole("button", { name: /扫码装箱/ })
      .first()
      .click();
    const created = page.waitForResponse((r) => r.url().endsWith("/quorin/packages/container"));
    await page.getByRole("button", { name: "新建盒码" }).click();
    const box = ((await (await created).json()) as { token: string }).token;
    const short = `${box.slice(0, 10)}…`;
    await expect(page.getByText(`已新建盒码 ${short},可打印贴箱;现在扫子码装入。`)).toBeVisible();

    const field = page.getByRole("textbox", { name: "扫码或输入要装入的码" });
    await expect(field).toBeFocused();
    for (const token of tokens) {
      await field.fill(token);
      await field.press("Enter");
      await expect(field).toHaveValue("");
      await expect(field).toBeFocused();
    }
    // A second scan of the same code is shown where it stands, still to be sent; no fourth entry.
    await field.fill(tokens[0]!);
    await field.press("Enter");
    const list = page.getByRole("list", { name: "已扫的码" });
    await expect(list.getByRole("listitem")).toHaveCount(3);
    await expect(list.getByText("待提交 · 重复·已拦")).toHaveCount(1);
    // Removing it and scanning again brings it back as pending.
    await list.getByRole("listitem").filter({ hasText: "重复·已拦" }).getByRole("button", { name: "移除" }).click();
    await field.fill(tokens[0]!);
    await field.press("Enter");
    await expect(list.getByText("待提交")).toHaveCount(3);

    const linkCalls: string[] = [];
    page.on("request", (r) => {
      if (r.url().endsWith("/quorin/packages/link-batch")) linkCalls.push(r.postData() ?? "");
    });
    await page.getByRole("button", { name: "完成装箱（3 件)" }).click();
    await expect(page.getByText("装箱完成:成功装入 3 件。")).toBeVisible();
    await expect(list.getByText("已收")).toHaveCount(3);
    expect(linkCalls).toHaveLength(1);

    // The received codes are not sent again, so nothing can be counted twice.
    await page.getByRole("button", { name: "完成装箱（3 件)" }).click();
    await expect(page.getByText(/^没有待提交的码/)).toBeVisible();
    expect(linkCalls).toHaveLength(1);
    expect(await children(box)).toHaveLength(3);

    await page.getByRole("button", { name: "看此箱层级" }).click();
    await expect(page.getByText("它含哪些(共 3 个直接子码)")).toBeVisible();
    await expect(page.getByText("不在任何箱内(顶层或散件)。")).toBeVisible();
    const tree = page.getByRole("list", { name: "直接子码" });
    await expect(tree.getByRole("listitem")).toHaveCount(3);

    // Expanding a unit shows it has nothing inside.
    await tree.getByRole("button", { name: `展开 ${tokens[1]}` }).click();
    await expect(tree.getByText("无子码(叶子件)")).toBeVisible();

    await tree
      .getByRole("listitem")
      .filter({ has: page.getByRole("button", { name: `展开 ${tokens[2]}` }) })
      .getByRole("button", { name: "拆箱" })
      .click();
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByText("拆箱(从此箱移出)?")).toBeVisible();
    await dialog.getByRole("button", { name: "拆箱" }).click();
    await expect(page.getByText("它含哪些(共 2 个直接子码)")).toBeVisible();
    // The rebuilt list starts collapsed.
    await expect(tree.getByText("无子码(叶子件)")).toHaveCount(0);
    expect(await children(box)).toEqual([tokens[0], tokens[1]]);
    expect(await api("GET", `/quorin/packages/${tokens[2]}/ancestors`)).toEqual([]);

    // Querying a packed code shows the box above it.
    await page.getByLabel("扫/输任一码").fill(tokens[0]!);
    await page.getByRole("button", { name: "查层级" }).click();
    await expect(page.getByText(/（本码\)$/)).toHaveText(`${tokens[0]!.slice(0, 10)}…（本码)`);
    await expect(page.getByRole("button", { name: short })).toBeVisible();
  });

  test("the container cannot be packed into itself and a code packed elsewhere shows the platform reason", async ({
    page,
    signIn,
  }) => {
    const { tokens } = await issueCodes(2);
    const other = (await api<{ token: string }>("POST", "/quorin/packages/container", { level: "box" })).token;
    await api("POST", "/quorin/packages/link-batch", { parentToken: other, childTokens: [tokens[1]], level: "box" });
    const kase = (await api<{ token: string }>("POST", "/quorin/packages/container", { level: "case" })).token;

    await signIn(page);
    await page.goto("/serialization");
    await page
      .getByRole("button", { name: /扫码装箱/ })
      .first()
      .click();
    await page.getByRole("button", { name: /容器级别/ }).click();
    await page.getByRole("option", { name: "箱" }).click();
    await page.getByRole("textbox", { name: "扫/输已有箱码" }).fill(kase);
    await page.getByRole("button", { name: "用此箱" }).click();
    await expect(page.getByText(/^正在装箱/)).toBeVisible();

    const field = page.getByRole("textbox", { name: "扫码或输入要装入的码" });
    for (const code of [tokens[0]!, tokens[1]!, other, kase]) {
      await field.fill(code);
      await field.press("Enter");
    }
    const list = page.getByRole("list", { name: "已扫的码" });
    await expect(list.getByRole("listitem").first()).toContainText("不能装自己");
    await page.getByRole("button", { name: "完成装箱（3 件)" }).click();
    await expect(page.getByText("装箱完成:成功装入 2 件,1 件被拦(见列表)。")).toBeVisible();
    await expect(list.getByText(`已装在 ${other} 内,请先拆箱`)).toBeVisible();
    await expect(list.getByText("已收")).toHaveCount(2);
    expect((await children(kase)).sort()).toEqual([tokens[0], other].sort());
  });
});
