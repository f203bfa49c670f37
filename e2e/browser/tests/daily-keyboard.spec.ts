// Every page area by keyboard alone: from the rail into a group menu, onto a
// page, through a form and its submit button, with an accessibility scan of
// each page reached.
import type { Locator, Page } from "@playwright/test";
import { expect, issueCodes, test, uniqueLabel } from "./support";

type Builder = Awaited<ReturnType<Parameters<Parameters<typeof test>[2]>[0]["axe"]>>;

async function serious(builder: Builder, where: string) {
  const result = await builder.analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map(
      (v) =>
        `${where}: ${v.id} ${v.nodes.map((n) => `${n.target.join(" ")} ${n.html.slice(0, 100)} ${n.failureSummary ?? ""}`).slice(0, 3)}`,
    );
}

// Short waits: a locator hidden behind a dialog counts as not focused rather than stalling the poll.
const isFocused = (l: Locator) =>
  l.evaluate((el) => el === document.activeElement, undefined, { timeout: 500 }).catch(() => false);

/** Presses Tab until `target` has the focus (a bounded number of times). */
async function tabTo(page: Page, target: Locator, max = 60) {
  await expect(target).toBeVisible();
  for (let i = 0; i < max; i++) {
    if (await isFocused(target)) return;
    await page.keyboard.press("Tab");
  }
  await expect(target).toBeFocused();
}

/** From the top of the page onto a rail button, then along the rail with the arrow keys. */
async function railTo(page: Page, group: string) {
  const rail = page.getByRole("navigation", { name: "主导航" });
  await tabTo(page, rail.locator("button[data-group]").first());
  const target = rail.locator(`button[data-group="${group}"]`);
  for (let i = 0; i < 8 && !(await isFocused(target)); i++) await page.keyboard.press("ArrowDown");
  await expect(target).toBeFocused();
  return target;
}

/** Opens the focused rail button's menu with the arrow key and walks down to `item`; Enter opens it. */
async function menuTo(page: Page, menuName: string, item: string) {
  await page.keyboard.press("ArrowRight");
  const menu = page.getByRole("region", { name: menuName, exact: true });
  await expect(menu).toBeVisible();
  await expect(menu.getByRole("link").first()).toBeFocused();
  const link = menu.getByRole("link", { name: item, exact: true });
  for (let i = 0; i < 12 && !(await isFocused(link)); i++) await page.keyboard.press("ArrowDown");
  await expect(link).toBeFocused();
  await page.keyboard.press("Enter");
  await expect(menu).toHaveCount(0);
  // The page has the focus: the next Tab goes into it, not back to the rail.
  await expect(page.locator("#pelkor-main")).toBeFocused();
}

async function start(page: Page, signIn: (p: Page) => Promise<void>) {
  await signIn(page);
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
  // Start from the top of the document, as after a page load.
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
}

const holdsFocus = (l: Locator) =>
  l.evaluate((el) => el.contains(document.activeElement), undefined, { timeout: 500 }).catch(() => false);

/** After a submit the focus is on the submit button still, or inside `next` (the result, or the emptied form). */
async function focusStaysOrMovesTo(button: Locator, next: Locator) {
  await expect.poll(async () => (await isFocused(button)) || (await holdsFocus(next))).toBe(true);
}

test.describe("keyboard walk and accessibility scan of each page area", () => {
  test("rail menus: arrows move, Escape closes back to the rail button", async ({ page, signIn }) => {
    await start(page, signIn);
    const code = await railTo(page, "code");
    await page.keyboard.press("ArrowRight");
    const menu = page.getByRole("region", { name: "赋码", exact: true });
    const links = menu.getByRole("link");
    await expect(links.first()).toBeFocused();
    await page.keyboard.press("ArrowUp"); // wraps to the last entry
    await expect(links.last()).toBeFocused();
    await page.keyboard.press("Home");
    await expect(links.first()).toBeFocused();
    await page.keyboard.press("ArrowDown");
    await expect(links.nth(1)).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(menu).toHaveCount(0);
    await expect(code).toBeFocused();
    await expect(code).toHaveAttribute("aria-expanded", "false");
    // ArrowLeft closes as well; Tab from the menu goes on from the rail button.
    await page.keyboard.press("ArrowRight");
    await expect(links.first()).toBeFocused();
    await page.keyboard.press("ArrowLeft");
    await expect(menu).toHaveCount(0);
    await expect(code).toBeFocused();
  });

  test("overview: rail → page → date range", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "dashboard");
    await page.keyboard.press("Enter"); // a group of one page opens it straight away
    await expect(page).toHaveURL(/\/dashboard$/);
    const picker = page.getByRole("button", { name: "近 30 天" });
    await tabTo(page, picker);
    await page.keyboard.press("Enter");
    const week = page.getByRole("button", { name: "近 7 天" });
    await tabTo(page, week, 6);
    await page.keyboard.press("Enter");
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await expect(page.locator("#pelkor-main").getByRole("button", { name: "近 7 天" })).toBeFocused();
    await expect(page.getByText("本期 vs 前 7 天", { exact: false })).toBeVisible();
    expect(await serious(await axe(page), "/dashboard")).toEqual([]);
  });

  test("codes: rail → menu → issue form → generate", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "code");
    await menuTo(page, "赋码", "发码");
    await expect(page).toHaveURL(/\/issue$/);
    expect(await serious(await axe(page), "/issue")).toEqual([]);
    await tabTo(page, page.locator("#pelkor-main").getByRole("radio").first());
    const blank = page.getByRole("radio", { name: /空白码/ });
    for (let i = 0; i < 6 && !(await blank.isChecked()); i++) await page.keyboard.press("ArrowRight");
    await expect(blank).toBeChecked();
    await tabTo(page, page.getByLabel("批次名(可选)"));
    await page.keyboard.type(uniqueLabel("kbd"));
    const submit = page.getByRole("button", { name: "生成空白码", exact: true });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    const result = page.getByRole("region", { name: "发码结果" });
    await expect(result.getByRole("button", { name: "查看全部 100 个" })).toBeVisible();
    await focusStaysOrMovesTo(submit, result);
  });

  test("profiles: rail → menu → segment form → create", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "cdp");
    await menuTo(page, "画像", "分群打标");
    await expect(page).toHaveURL(/\/segments$/);
    await expect(page.getByRole("list", { name: "分群" })).toBeVisible();
    expect(await serious(await axe(page), "/segments")).toEqual([]);
    await tabTo(page, page.getByRole("textbox", { name: "分群名" }).first());
    await page.keyboard.type(uniqueLabel("键盘分群"));
    await tabTo(page, page.getByRole("button", { name: "添加 R5 到任一标签" }));
    await page.keyboard.press("Enter");
    await expect(page.getByText("预览:任一含[R5]")).toBeVisible();
    const submit = page.getByRole("button", { name: "创建分群" });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    await expect(page.getByText("分群已创建,点「物化」算命中数。")).toBeVisible();
    // The form is empty again and its button disabled: the focus is back on its first field.
    await expect(submit).toBeDisabled();
    await expect(page.getByRole("textbox", { name: "分群名" }).first()).toBeFocused();
  });

  test("campaigns: rail → menu → draft form → create", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "campaign");
    await menuTo(page, "营销", "营销活动");
    await expect(page).toHaveURL(/\/campaigns$/);
    await expect(page.getByRole("grid", { name: "活动列表" })).toBeVisible();
    expect(await serious(await axe(page), "/campaigns")).toEqual([]);
    await tabTo(page, page.getByRole("textbox", { name: "名称", exact: true }));
    await page.keyboard.type(uniqueLabel("键盘活动"));
    const submit = page.getByRole("button", { name: "创建草稿" });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    const done = page.getByText("草稿已创建");
    await expect(done).toBeVisible();
    await focusStaysOrMovesTo(submit, done);
  });

  test("experience: rail → menu → access gate blacklist form → add", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "experience");
    await menuTo(page, "体验", "准入门禁");
    await expect(page).toHaveURL(/\/access-control$/);
    const range = page.getByRole("textbox", { name: "区间" });
    await expect(range).toBeVisible();
    expect(await serious(await axe(page), "/access-control")).toEqual([]);
    await tabTo(page, range);
    const cidr = `100.${64 + Math.floor(Math.random() * 60)}.${Math.floor(Math.random() * 250)}.0/24`;
    await page.keyboard.type(cidr);
    await tabTo(page, page.getByRole("textbox", { name: "标注" }));
    await page.keyboard.type("键盘走查");
    const submit = page.getByRole("button", { name: "加入黑名单" });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    await expect(page.getByRole("alert").filter({ hasText: "已加入黑名单。" })).toBeVisible();
    await focusStaysOrMovesTo(submit, page.locator("#pelkor-main"));
  });

  test("settings: rail → menu → API key form → issue", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "settings");
    await menuTo(page, "设置", "API & Webhook");
    await expect(page).toHaveURL(/\/devportal$/);
    await expect(page.getByRole("grid", { name: "API Key 列表" })).toBeVisible();
    expect(await serious(await axe(page), "/devportal")).toEqual([]);
    await tabTo(page, page.getByRole("textbox", { name: "标签", exact: true }));
    await page.keyboard.type(uniqueLabel("kbd-key"));
    const submit = page.getByRole("button", { name: "签发", exact: true });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog").filter({ hasText: "只显示这一次" });
    await expect(dialog).toBeVisible();
    await focusStaysOrMovesTo(submit, dialog);
    expect(await serious(await axe(page), "/devportal (one-time dialog)")).toEqual([]);
    await tabTo(page, dialog.getByRole("button", { name: "我已复制并保存" }), 10);
    await page.keyboard.press("Enter");
    await expect(dialog).toHaveCount(0);
  });

  test("trace: rail → menu → token form → look up", async ({ page, signIn, axe }) => {
    const { tokens } = await issueCodes(1);
    await start(page, signIn);
    await railTo(page, "code");
    await menuTo(page, "赋码", "溯源中心");
    await expect(page.getByText("查任意 token 的生产链")).toBeVisible();
    expect(await serious(await axe(page), "/trace")).toEqual([]);
    await tabTo(page, page.getByLabel("token", { exact: true }));
    await page.keyboard.type(tokens[0]!);
    const submit = page.getByRole("button", { name: "查链" });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    await expect(page.getByText("该 token 暂无溯源节点")).toBeVisible();
    await focusStaysOrMovesTo(submit, page.locator("#pelkor-main"));
  });

  test("loyalty: rail → menu → repurchase code form → issue", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "campaign");
    await menuTo(page, "营销", "复购折扣码");
    await expect(page.getByRole("heading", { name: "复购折扣码" })).toBeVisible();
    expect(await serious(await axe(page), "/round-trip")).toEqual([]);
    await tabTo(page, page.getByLabel("折扣力度"));
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("15");
    const submit = page.getByRole("button", { name: "签发并推店" });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    await expect(page.getByText(/^已签发 RT-[A-Z0-9]+\(已推店\)$/)).toBeVisible();
    await focusStaysOrMovesTo(submit, page.locator("#pelkor-main"));
  });

  test("compliance: rail → menu → opt-out form → add", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "settings");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("End"); // the last entry of the settings menu
    await expect(page.getByRole("link", { name: "退订/合规" })).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(page.getByText("加载抑制名单…")).toHaveCount(0);
    expect(await serious(await axe(page), "/compliance")).toEqual([]);
    const email = page.getByRole("textbox", { name: "邮箱", exact: true });
    await tabTo(page, email);
    await page.keyboard.type(`kbd.${Date.now()}@example.com`);
    const submit = page.getByRole("button", { name: "加入抑制名单" });
    await tabTo(page, submit);
    await page.keyboard.press("Enter");
    await expect(page.getByText("已退订 1 个标识(此后回灌/触达将跳过)")).toBeVisible();
    // The form is emptied for the next request: its button is disabled and the focus is on the e-mail field.
    await expect(submit).toBeDisabled();
    await expect(email).toBeFocused();
  });

  test("administration and assistant: rail → menu → page, scanned", async ({ page, signIn, axe }) => {
    await start(page, signIn);
    await railTo(page, "settings");
    await menuTo(page, "设置", "成员与角色");
    await expect(page).toHaveURL(/\/members/);
    await expect(page.getByRole("heading", { level: 1 }).first()).toBeVisible();
    expect(await serious(await axe(page), "/members")).toEqual([]);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await railTo(page, "agent");
    await page.keyboard.press("Enter");
    await expect(page).toHaveURL(/\/agent$/);
    // The assistant's page is the largest lazily loaded chunk; without a desktop
    // runtime it shows its tabs and the start-up failure, no page heading.
    await expect(page.getByRole("tab", { name: "AI 对话" })).toBeVisible({ timeout: 15_000 });
    expect(await serious(await axe(page), "/agent")).toEqual([]);
  });

  test("in English, no rail or menu label is cut off", async ({ page, signIn }) => {
    await start(page, signIn);
    await page.getByRole("radio", { name: "English" }).click();
    const rail = page.getByRole("navigation", { name: "主导航" });
    await expect(rail.locator('button[data-group="dashboard"]')).toContainText("Overview");
    // A label is cut off when its text (measured unrounded) needs more room than its box gives it.
    const clipped = (scope: Locator) =>
      scope.evaluate((root) =>
        Array.from(root.querySelectorAll<HTMLElement>("[data-nav-label]"))
          .filter((el) => {
            const range = document.createRange();
            range.selectNodeContents(el);
            const text = range.getBoundingClientRect();
            return text.width > el.clientWidth || el.scrollHeight > el.clientHeight;
          })
          .map((el) => el.textContent),
      );
    expect(await clipped(rail)).toEqual([]);
    const groups = rail.locator("button[data-group][aria-expanded]");
    for (let i = 0; i < (await groups.count()); i++) {
      await groups.nth(i).focus();
      await page.keyboard.press("ArrowRight");
      const menu = page.locator("#pelkor-rail-menu");
      await expect(menu.getByRole("link").first()).toBeFocused();
      expect(await clipped(menu)).toEqual([]);
      await page.keyboard.press("Escape");
      await expect(menu).toHaveCount(0);
    }
  });
});
