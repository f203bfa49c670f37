import { api, chooseRowAction, expect, sim, test } from "./support";

interface RoundTripCode {
  id: string;
  code: string;
  status: string;
}
interface Commission {
  id: string;
  orderRef: string;
  status: string;
}

const tag = () => Math.random().toString(36).slice(2, 8);

test.describe("loyalty", () => {
  test("a repurchase code is issued with its face value and voided", async ({ page, signIn }) => {
    await signIn(page);
    await page.goto("/round-trip");
    await expect(page.getByRole("heading", { name: "复购折扣码" })).toBeVisible();
    const amount = page.getByLabel("折扣力度");
    await amount.fill("120");
    await expect(page.getByText("百分比折扣不能超过 100%")).toBeVisible();
    await expect(page.getByRole("button", { name: "签发并推店" })).toBeDisabled();
    await amount.fill("25");
    await expect(page.getByText("将签发面额:25%")).toBeVisible();
    const profile = `prf_e2e_${tag()}`;
    await page.getByLabel("绑定画像 profileId(可选)").fill(profile);
    await page.getByRole("button", { name: "签发并推店" }).click();
    const issued = page.getByText(/^已签发 RT-[A-Z0-9]+\(已推店\)$/);
    await expect(issued).toBeVisible();
    const code = /RT-[A-Z0-9]+/.exec((await issued.textContent()) ?? "")![0];

    // The list filtered to the profile holds just this code.
    await page.getByLabel("按 profileId 过滤").fill(profile);
    await page.getByRole("button", { name: "筛选" }).click();
    const table = page.getByRole("grid", { name: "折扣码" });
    await expect(table.getByRole("row")).toHaveCount(2);
    const row = table.getByRole("row").filter({ hasText: code });
    await expect(row).toContainText("25%");
    await expect(row).toContainText("已发");
    await expect(page.getByText("折扣码(1 · 已核销 0)")).toBeVisible();

    await chooseRowAction(page, row, "作废");
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText(`确认作废 ${code}?`);
    await dialog.getByRole("button", { name: "作废" }).click();
    await expect(page.getByText(`已作废 ${code}`)).toBeVisible();
    await expect(row).toContainText("已作废");
    const [stored] = await api<RoundTripCode[]>("GET", `/quorin/round-trip?profileId=${profile}`);
    expect(stored).toMatchObject({ code, status: "void" });
  });

  test("an earn action is configured and switched; gift cards are issued in a batch, looked up, delivered and voided", async ({
    page,
    signIn,
  }) => {
    await signIn(page);
    await page.goto("/loyalty");
    await expect(page.getByRole("heading", { name: "忠诚 / 会员配置" })).toBeVisible();

    const key = `e2e_${tag()}`;
    await page.getByLabel("动作 key(如 scan/receipt/review)").fill(key);
    await page.getByLabel("积分", { exact: true }).fill("7");
    await page.getByRole("button", { name: "配置" }).click();
    const toggle = page.getByRole("switch", { name: `${key} 启用` });
    await expect(toggle).toBeVisible();
    await toggle.click({ force: true });
    await expect(page.getByText(`已停用动作 ${key}`)).toBeVisible();
    await expect(page.getByRole("switch", { name: `${key} 停用` })).not.toBeChecked();
    const stored = (
      await api<Array<{ action: string; enabled: boolean; points: number }>>("GET", "/quorin/loyalty/earn-actions")
    ).find((a) => a.action === key);
    expect(stored).toMatchObject({ enabled: false, points: 7 });

    await page.getByRole("tab", { name: "礼品卡" }).click();
    await page.getByLabel("面额(分)").fill("2500");
    await page.getByLabel("批量数量").fill("3");
    await page.getByRole("button", { name: "批量发卡" }).click();
    const reveal = page.getByRole("dialog");
    await expect(reveal).toContainText("本批卡号(可复制)");
    const codes = ((await reveal.textContent()) ?? "").match(/GC-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}/g) ?? [];
    expect(new Set(codes).size).toBe(3);
    await reveal.getByRole("button", { name: "我已复制并保存" }).click();
    await expect(reveal).toBeHidden();
    await expect(page.getByText("已发 3 张")).toBeVisible();
    const table = page.getByRole("grid", { name: "礼品卡记录" });
    await expect(table.getByRole("row")).toHaveCount(4);
    // The codes are masked on the page and in its markup.
    for (const code of codes) expect(await page.content()).not.toContain(code);

    // A look-up of the second card replaces its row, now at the top, as "查询".
    const second = codes[1]!;
    const masked = `••-••••-••••-${second.slice(-4)}`;
    await page.getByLabel("按卡号查").fill(second);
    await page.getByRole("button", { name: "查询" }).click();
    await expect(page.getByLabel("按卡号查")).toHaveValue("");
    await expect(table.getByRole("row")).toHaveCount(4);
    await expect(table.getByRole("row").nth(1)).toContainText(masked);
    await expect(table.getByRole("row").nth(1)).toContainText("查询");
    await expect(table.getByRole("row").nth(1)).toContainText("2500 分");

    const row = table.getByRole("row").filter({ hasText: masked });
    await chooseRowAction(page, row, "送达");
    await expect(page.getByText(`已送达 ${masked}`)).toBeVisible();
    await chooseRowAction(page, row, "作废");
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText(`确认作废 ${masked}?`);
    await dialog.getByRole("button", { name: "作废" }).click();
    await expect(page.getByText(`已作废 ${masked}`)).toBeVisible();
    await expect(row).toContainText("void");
    await expect(row).toContainText("0 分");

    // A void card is not delivered.
    await chooseRowAction(page, row, "送达");
    await expect(page.getByRole("alert").filter({ hasText: "礼品卡已作废,不能送达" }).first()).toBeVisible();
    expect(await api("GET", `/quorin/gift-card/${second}`)).toMatchObject({ status: "void", balance: 0 });
  });

  test("a promoter gets a personal code and a commission moves pending → approved → paid; a second approve is refused", async ({
    page,
    signIn,
  }) => {
    const name = `E2E 导购 ${tag()}`;
    await signIn(page);
    await page.goto("/promoters");
    await expect(page.getByRole("heading", { name: "渠道导购" })).toBeVisible();
    await page.getByLabel("导购名").fill(name);
    await page.getByLabel("导购名").press("Enter");
    await expect(page.getByText(`已注册导购「${name}」`)).toBeVisible();
    await expect(page.getByLabel("导购名")).toHaveValue("");

    await page.getByRole("option", { name: new RegExp(name) }).click();
    await expect(page.getByText(`${name} · 带单与佣金汇总`)).toBeVisible();
    await page.getByRole("button", { name: "发专属码" }).click();
    await expect(page.getByText(/^PM-[0-9A-F]{8}$/)).toBeVisible();

    // The promoter brings an order.
    const promoterId = (await api<Array<{ id: string; name: string }>>("GET", "/quorin/promoters")).find(
      (p) => p.name === name,
    )!.id;
    const orderRef = `SO-E2E-${tag()}`;
    const c = await sim<Commission>("/promoters/commission", { promoterId, orderRef, amount: 42.5 });
    await page.getByRole("button", { name: "刷新" }).click();
    const table = page.getByRole("grid", { name: "佣金结算" });
    const row = table.getByRole("row").filter({ hasText: orderRef });
    await expect(row).toContainText("待结算");

    await chooseRowAction(page, row, "核准");
    await expect(page.getByText("佣金已核准")).toBeVisible();
    await expect(row).toContainText("已核准");
    // The chosen promoter's summary follows the settlement.
    const tile = (label: string) => page.getByText(label, { exact: true }).first().locator("../..");
    await expect(tile("总佣金")).toContainText("42.5");
    await expect(tile("待结算")).toContainText("0");

    // Approving again is refused by the platform, not only hidden by the page.
    await row.getByRole("button", { name: "行操作" }).click();
    await expect(page.getByRole("menuitem", { name: "核准" })).toHaveAttribute("aria-disabled", "true");
    await page.keyboard.press("Escape");
    await expect(api("POST", `/quorin/promoters/commissions/${c.id}/status`, { status: "approved" })).rejects.toThrow(
      /409/,
    );

    await chooseRowAction(page, row, "支付");
    await expect(page.getByText("佣金已支付")).toBeVisible();
    await expect(row).toContainText("已支付");
    await expect(tile("已支付")).toContainText("42.5");
    const settled = (await api<Commission[]>("GET", "/quorin/promoters/commissions/list")).find((x) => x.id === c.id);
    expect(settled?.status).toBe("paid");
  });
});
