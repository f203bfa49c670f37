// Routing rules and the access gate change what every scan of an enterprise
// meets, so each test works in a blank enterprise of its own.
import type { Locator, Page } from "@playwright/test";
import { API_BASE, DEMO, expect, SIM_URL, sim, test } from "./support";

interface Enterprise {
  slug: string;
  orgId: string;
  call<T = any>(method: string, path: string, body?: unknown): Promise<T>;
}

async function blankEnterprise(what: string): Promise<Enterprise> {
  const slug = `e2e-${what}-${Math.random().toString(36).slice(2, 8)}`;
  const made = await sim<{ id: string }>("/enterprises", { slug });
  const login = await fetch(`${API_BASE}/auth/headless-login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ companyName: slug, username: DEMO.username, password: DEMO.password, productId: "quorin" }),
  });
  const { access_token: token } = (await login.json()) as { access_token: string };
  const call = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${API_BASE}${path}`, {
      method,
      headers: {
        authorization: `Bearer ${token}`,
        ...(body === undefined ? {} : { "content-type": "application/json" }),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : undefined;
  };
  return { slug, orgId: made.id, call };
}

async function boundCodes(ent: Enterprise, count: number): Promise<string[]> {
  const issued = await ent.call("POST", "/quorin/codes/batch", {
    segmentPrefix: "R1",
    count,
    idempotencyKey: crypto.randomUUID(),
    resolutionType: "item",
    ref: "e2e-routing-item",
  });
  return issued.tokens;
}

async function choose(page: Page, scope: Locator, label: string, option: string) {
  // A select's trigger is named by its value, then its label. Its choices may
  // still be loading: open it again until the option shows.
  const trigger = scope.getByRole("button", { name: new RegExp(`(^| )${label}$`) });
  const item = page.getByRole("option", { name: option, exact: true });
  await expect(async () => {
    if (!(await item.isVisible())) {
      await page.keyboard.press("Escape");
      await trigger.click();
    }
    await expect(item).toBeVisible({ timeout: 1500 });
  }).toPass({ timeout: 10_000 });
  await item.click();
}

test.describe("routing rules and the access gate", () => {
  test("a rule set built, simulated and published routes a consumer scan; a redirect off the allowlist is refused", async ({
    page,
    signIn,
    axe,
  }) => {
    const ent = await blankEnterprise("routing");
    await ent.call("POST", "/quorin/allowlist", { domain: "shop.brand.example" });
    const landing = await ent.call("POST", "/quorin/experiences", {
      name: "默认落地",
      tree: { nodes: [{ id: "n_e2e", type: "Text", props: { text: "欢迎来到默认落地页" } }] },
    });
    await ent.call("PUT", `/quorin/experiences/${landing.id}/publish`);
    const [first, second] = await boundCodes(ent, 2);

    await signIn(page, { company: ent.slug });
    await page.goto("/routing");
    const rule = page.getByRole("region", { name: "第 1 条规则" });
    await rule.getByLabel("规则名称").fill("日语访客 → 日文站");
    await rule.getByRole("button", { name: "添加条件" }).click();
    await choose(page, rule, "维度", "浏览器语言");
    await choose(page, rule, "取值", "日语");
    await choose(page, rule, "执行动作", "跳转外链");
    await rule.getByLabel("跳转地址").fill("https://evil.example/ja");
    await choose(page, page.getByRole("region", { name: "兜底动作" }), "落地体验", "默认落地");

    await page.getByRole("button", { name: "保存为草稿" }).click();
    await expect(page.getByRole("alert").first()).toContainText(
      "跳转地址 https://evil.example/ja 不在企业目的地白名单内",
    );
    await rule.getByLabel("跳转地址").fill("https://shop.brand.example/ja");
    await page.getByRole("button", { name: "保存为草稿" }).click();
    await expect(page.getByRole("alert").first()).toContainText("已保存草稿「美国新客分流」。");

    const card = page.getByRole("region", { name: "规则集「美国新客分流」" });
    await card.getByRole("button", { name: "添加样本访客" }).click();
    const visitor = card.getByTestId("sample").nth(1);
    await choose(page, visitor, "维度", "浏览器语言");
    await choose(page, visitor, "样本取值", "日语");
    await card.getByRole("button", { name: "模拟分流" }).click();
    const rows = card.getByRole("grid", { name: "模拟结果" }).getByRole("row");
    await expect(rows).toHaveCount(3);
    await expect(rows.nth(1)).toContainText("兜底");
    await expect(rows.nth(1)).toContainText(`展示落地体验 · ${landing.id}`);
    await expect(rows.nth(2)).toContainText("跳转外链 · https://shop.brand.example/ja");

    await page.mouse.move(0, 0);
    const routingPage = await (await axe(page)).analyze();
    expect(routingPage.violations.map((v) => `${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`)).toEqual(
      [],
    );

    await card.getByRole("button", { name: "发布上线" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "确认发布上线" }).click();
    await expect(page.getByRole("alert").first()).toContainText("规则集「美国新客分流」已发布上线。");

    // A consumer with a Japanese browser is sent on; anyone else lands on the default page.
    const ja = await sim<any>("/codes/scan", { token: first, orgId: ent.orgId, lang: "ja-JP" });
    expect(ja.decision.routing.outcome).toEqual({ kind: "redirect", url: "https://shop.brand.example/ja" });
    const opened = await page.request.get(`${SIM_URL}/q/${second}`, {
      headers: { "accept-language": "ja-JP,ja;q=0.9" },
      maxRedirects: 0,
    });
    expect([opened.status(), opened.headers().location]).toEqual([302, "https://shop.brand.example/ja"]);
    const consumer = await page.context().newPage();
    await consumer.goto(`${SIM_URL}/q/${second}`);
    await expect(consumer.getByText("欢迎来到默认落地页")).toBeVisible();
    await consumer.close();
  });

  test("the strict gate template blocks a simulated visitor and a real scan from a blocked range", async ({
    page,
    signIn,
    axe,
  }) => {
    const ent = await blankEnterprise("gate");
    const [token] = await boundCodes(ent, 1);
    await signIn(page, { company: ent.slug });
    await page.goto("/access-control");
    await expect(page.getByText("已关闭", { exact: true })).toBeVisible();

    await page.getByRole("button", { name: "严格", exact: true }).click();
    await expect(page.getByRole("alert").first()).toContainText("已套用「严格」模板,记得保存。");
    await expect(page.getByText("已启用", { exact: true })).toBeVisible();

    await page.getByRole("textbox", { name: "区间" }).fill("198.51.100.0/24");
    await page.getByRole("textbox", { name: "标注" }).fill("e2e 刷码团伙");
    await page.getByRole("button", { name: "加入黑名单" }).click();
    await expect(page.getByRole("alert").first()).toContainText("已加入黑名单。");
    await expect(page.getByRole("grid", { name: "IP 黑名单" })).toContainText("198.51.100.0 – 198.51.100.255");

    await page.getByRole("button", { name: "保存并发布门禁" }).click();
    await expect(page.getByRole("alert").first()).toContainText("门禁策略已保存并发布到解析面");
    await expect(page.getByText(/^门禁规则集:/)).toBeVisible();

    await page.getByRole("textbox", { name: "IP", exact: true }).fill("198.51.100.23");
    await page.getByRole("button", { name: "模拟判定" }).click();
    const verdict = page.getByRole("region", { name: "判定结果" });
    await expect(verdict).toContainText("拒绝");
    await expect(verdict).toContainText("命中 gate.ip.blocklist");
    await expect(verdict).toContainText("net.blocklisted=true");

    await page.mouse.move(0, 0);
    const gatePage = await (await axe(page)).analyze();
    expect(gatePage.violations.map((v) => `${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(" | ")}`)).toEqual([]);

    const blocked = await sim<any>("/codes/scan", { token, orgId: ent.orgId, ip: "198.51.100.23" });
    expect(blocked.decision.gate).toMatchObject({ outcome: { kind: "deny" }, matchedRuleId: "gate.ip.blocklist" });
    expect(blocked.scan).toBeUndefined();
    const mobile =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148 Safari/604.1";
    const passed = await sim<any>("/codes/scan", { token, orgId: ent.orgId, ip: "73.12.0.9", userAgent: mobile });
    expect(passed.decision.gate.outcome.kind).toBe("allow");
    expect(passed.code.status).toBe("active");
  });
});
