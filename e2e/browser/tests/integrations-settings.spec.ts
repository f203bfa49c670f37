import { api, chooseRowAction, expect, SIM_URL, test, uniqueLabel } from "./support";

async function advanceClock(ms: number) {
  const res = await fetch(`${SIM_URL}/__sim/clock`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ advanceMs: ms }),
  });
  if (!res.ok) throw new Error(`clock: ${res.status}`);
}

test.describe("integrations and settings", () => {
  test("a custom domain is verified and reaches active while the page polls; the DNS guide then lets it go", async ({
    page,
    signIn,
  }) => {
    const hostname = `${uniqueLabel("dom")}.brand.example`;
    await signIn(page);
    await page.goto("/domains");
    await page.getByRole("textbox", { name: "域名(如 scan.yourbrand.com)" }).fill(hostname.toUpperCase());
    await page.getByRole("button", { name: "添加", exact: true }).click();
    await expect(page.getByText(`已添加域名 ${hostname.toUpperCase()},按引导配置 DNS 后验证`)).toBeVisible();

    const row = page.getByRole("grid", { name: "白标域名列表" }).getByRole("row").filter({ hasText: hostname });
    await expect(row).toContainText("待验证");
    const entry = page.getByRole("region", { name: hostname });
    await expect(entry).toContainText("_quorin-verify");
    await expect(entry).toContainText("CNAME");
    await entry.getByRole("button", { name: "验证" }).click();
    await expect(page.getByText("已提交验证,等待 DNS 校验")).toBeVisible();
    await expect(row).toContainText("验证中");
    await expect(entry).toContainText("系统每 8 秒自动复检");

    // DNS and the certificate finish on the simulator's clock; the page's own polling picks it up.
    await advanceClock(60_000);
    await expect(row).toContainText("已生效", { timeout: 20_000 });
    await expect(row).toContainText("已签发");
    await expect(page.getByRole("region", { name: hostname })).toHaveCount(0);
  });

  test("an allowlist domain is added in lower case and removed; a synced one cannot be", async ({ page, signIn }) => {
    const domain = `${uniqueLabel("allow")}.brand.example`;
    await signIn(page);
    await page.goto("/integrations");
    await expect(page.getByText("加载集成…")).toHaveCount(0);
    await page.getByRole("textbox", { name: "添加域名(手工)" }).fill(domain.toUpperCase());
    await page.getByRole("button", { name: "添加", exact: true }).click();
    await expect(page.getByText(`已加入白名单:${domain}`)).toBeVisible();
    const table = page.getByRole("grid", { name: "扫码目的地白名单" });
    const row = table.getByRole("row").filter({ hasText: domain });
    await expect(row).toContainText("手工");

    const synced = table.getByRole("row").filter({ hasText: "www.brand-demo.example" });
    // The list is read again after the add; a click on a row being replaced opens no menu.
    const removeItem = page.getByRole("menuitem", { name: "移出白名单" });
    await expect(async () => {
      await synced.getByRole("button", { name: "行操作" }).click();
      await expect(removeItem).toBeVisible({ timeout: 1500 });
    }).toPass({ timeout: 10_000 });
    await expect(removeItem).toHaveAttribute("aria-disabled", "true");
    await page.keyboard.press("Escape");
    await expect(page.getByRole("menu")).toHaveCount(0);

    await chooseRowAction(page, row, "移出白名单");
    await page.getByRole("dialog").getByRole("button", { name: "移出" }).click();
    await expect(page.getByText(`已移出:${domain}`)).toBeVisible();
    await expect(row).toHaveCount(0);
    const list = await api<Array<{ domain: string }>>("GET", "/quorin/allowlist");
    expect(list.some((e) => e.domain === domain)).toBe(false);
  });

  test("a credential is saved with only its typed secret, tested, and never shown again", async ({ page, signIn }) => {
    const secret = `tok-${crypto.randomUUID()}`;
    await signIn(page);
    await page.goto("/credentials");
    const card = page
      .locator("section.pelkor-card")
      .filter({ has: page.getByRole("heading", { name: "Shoplazza", exact: true }) });
    const save = card.getByRole("button", { name: "保存" });
    await expect(save).toBeDisabled();
    await card.getByLabel("店铺域名 *").fill("brand.myshoplaza.com");
    await expect(save).toBeDisabled();
    await card.getByLabel("Access Token *").fill(secret);
    const put = page.waitForRequest((r) => r.method() === "PUT" && r.url().endsWith("/quorin/credentials/shoplazza"));
    await save.click();
    expect((await put).postDataJSON()).toEqual({
      fields: { shopDomain: "brand.myshoplaza.com", accessToken: secret },
    });
    await expect(page.getByText("Shoplazza 凭证已保存")).toBeVisible();
    await expect(card.getByText("已配", { exact: true })).toBeVisible();
    await expect(card.getByText("shopDomain: brand.myshoplaza.com")).toBeVisible();
    await expect(card.getByLabel("Access Token *")).toHaveValue("");
    await expect(card.getByLabel("Access Token *")).toHaveAttribute("placeholder", "已配置,留空保持不变");
    await card.getByRole("button", { name: "测试" }).click();
    await expect(card.getByText("字段齐全(未实连)")).toBeVisible();
    expect(await page.content()).not.toContain(secret);

    await card.getByRole("button", { name: "删除凭证" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "删除" }).click();
    await expect(card.getByText("未配", { exact: true })).toBeVisible();
  });

  test("the integrations, credentials and domains pages have no WCAG A/AA violations", async ({
    page,
    signIn,
    axe,
  }) => {
    await signIn(page);
    const pages: [string, string][] = [
      ["/integrations", "扫码目的地白名单"],
      ["/credentials", "WooCommerce"],
      ["/domains", "DNS 配置引导"],
    ];
    for (const [path, landmark] of pages) {
      await page.goto(path);
      await expect(page.getByText(landmark, { exact: true }).first()).toBeVisible();
      const result = await (await axe(page)).analyze();
      expect(
        result.violations.map((v) => `${path}: ${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`),
      ).toEqual([]);
    }
  });
});
