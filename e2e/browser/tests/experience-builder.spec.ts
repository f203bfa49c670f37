import { api, expect, issueCodes, SIM_URL, test } from "./support";

const LANDING_POLICY =
  "default-src 'self'; img-src https: data:; media-src https:; style-src 'self' 'unsafe-inline'; connect-src 'self'; frame-src https:; script-src 'none'; base-uri 'none'; form-action 'self' https:;";

const HOSTILE = [
  `<scr<script>ipt>window.__pwned=1</script>`,
  `<img src=x onerror="window.__pwned=2">`,
  `<a href="jav&#x09;ascript:window.__pwned=3">诱导链接</a>`,
  `<svg><animate attributeName="href" values="javascript:window.__pwned=4"/></svg>`,
  `<div class="zq-badge" style="position:fixed;top:0">假徽标</div>`,
  `<p>自定义说明</p>`,
].join("");

test.describe("experience builder", () => {
  test("a page built from a template and published is what a scan of a bound code shows, inert and under the page's policy", async ({
    page,
    signIn,
  }) => {
    const marker = `限时礼遇 ${crypto.randomUUID().slice(0, 6)}`;
    await signIn(page);
    await page.goto("/experiences");
    await expect(page.getByText("加载体验中…")).toHaveCount(0);

    await page.getByRole("button", { name: "从模板起步" }).first().click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: /正品验真 \+ 复购/ }).click();
    await expect(page.getByText("已从模板「正品验真 + 复购」创建体验")).toBeVisible();
    await expect(dialog).toHaveCount(0);
    await expect(page.getByText("画布 · 3 个模块")).toBeVisible();
    await expect(page.getByText("草稿", { exact: true })).toBeVisible();
    await expect(page.getByRole("button", { name: "嵌入代码" })).toBeDisabled();

    // Edit the text module; the preview follows.
    const preview = page.frameLocator('iframe[title="体验预览"]');
    await expect(preview.getByText("正品验真 · 感谢购买")).toBeVisible();
    await page.getByRole("button", { name: "选择模块 1 文本" }).click();
    const text = page.getByRole("region", { name: "编辑「文本」" }).getByLabel("文本");
    await text.fill(marker);
    await expect(preview.getByText(marker)).toBeVisible();

    // A hostile custom HTML module.
    await page.getByRole("button", { name: "添加自定义" }).click();
    await page.getByRole("region", { name: "编辑「自定义」" }).getByLabel("自定义 HTML(将被 sanitize)").fill(HOSTILE);
    await expect(preview.getByText("自定义说明")).toBeVisible();

    await page.getByRole("button", { name: "发布" }).click();
    await expect(page.getByRole("alert").getByText("已发布 v1")).toBeVisible();
    await expect(page.getByRole("button", { name: "嵌入代码" })).toBeEnabled();

    // A consumer scans a freshly bound code.
    const {
      tokens: [token],
    } = await issueCodes(1, "e2e-experience");
    await api("POST", `/quorin/codes/${token}/bind`, { resolutionType: "item", ref: "e2e-experience-item" });
    const consumer = await page.context().newPage();
    const response = await consumer.goto(`${SIM_URL}/q/${token}`);
    expect(response?.status()).toBe(200);
    expect(response?.headers()["content-security-policy"]).toBe(LANDING_POLICY);
    await expect(consumer.getByText(marker)).toBeVisible();
    await expect(consumer.getByText("正品 · 首次激活")).toHaveCount(1);
    await expect(consumer.locator(".zq-badge")).toHaveCount(1);
    await expect(consumer.getByText("假徽标")).not.toHaveClass(/zq-badge/);
    await expect(consumer.locator("a.zq-cta").first()).toHaveAttribute(
      "href",
      `https://shop.brand.example/p/tea?quorin_ref=${token}`,
    );
    await expect(consumer.getByText("自定义说明")).toBeVisible();
    await consumer.getByText("诱导链接").click();
    expect(await consumer.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
    expect(await consumer.locator("script, svg, [onerror], [style*=fixed]").count()).toBe(0);
    expect(await consumer.locator("a", { hasText: "诱导链接" }).getAttribute("href")).toBe("#");
    await consumer.close();
  });

  test("the builder and a landing page have no WCAG A/AA violations", async ({ page, signIn, axe }) => {
    await signIn(page);
    await page.goto("/experiences");
    await expect(page.getByText(/^画布 · \d+ 个模块$/)).toBeVisible();
    await page.getByRole("button", { name: /^选择模块 1 / }).click();
    await expect(page.getByRole("region", { name: /^编辑「/ })).toBeVisible();
    // The preview frame holds a landing page, checked on its own below.
    const builder = await (await axe(page)).exclude('iframe[title="体验预览"]').analyze();
    expect(builder.violations.map((v) => `${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`)).toEqual([]);

    const {
      tokens: [token],
    } = await issueCodes(1, "e2e-experience-a11y");
    await page.goto(`${SIM_URL}/q/${token}`);
    await expect(page.locator(".zq-badge")).toBeVisible();
    // The brand colour and the badge colours are the experience's own, not the console's theme.
    const landing = await (await axe(page)).disableRules(["color-contrast"]).analyze();
    expect(landing.violations.map((v) => `${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`)).toEqual([]);
  });
});
