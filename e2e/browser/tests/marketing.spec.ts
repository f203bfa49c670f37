import { api, chooseRowAction, expect, test, uniqueLabel } from "./support";

interface Campaign {
  id: string;
  name: string;
  status: string;
  rules?: unknown;
}

const campaignNamed = async (name: string) =>
  (await api<Campaign[]>("GET", "/quorin/campaigns")).find((c) => c.name === name);

test.describe("marketing and customer data", () => {
  test("a campaign from scratch goes through approval by another member, pause, relaunch and end; one from a playbook", async ({
    page,
    browser,
    signIn,
  }) => {
    const name = uniqueLabel("活动");
    await signIn(page);
    await page.goto("/campaigns");
    const list = page.getByRole("grid", { name: "活动列表" });
    await expect(list.getByRole("row").filter({ hasText: "春季扫码满减" })).toBeVisible();

    await page.getByRole("textbox", { name: "名称", exact: true }).fill(name);
    await page.getByLabel("允许的 ISO 国家码(逗号分隔,留空=不限)").fill("us, gb,, mx");
    await page.getByRole("switch", { name: "大奖/大预算(上线需审批)" }).click();
    await page.getByRole("button", { name: "创建草稿" }).click();
    await expect(page.getByText("草稿已创建")).toBeVisible();
    expect((await campaignNamed(name))?.rules).toEqual({ region: { allow: ["US", "GB", "MX"] } });

    const row = list.getByRole("row").filter({ hasText: name });
    await row.getByRole("button", { name: `上线「${name}」` }).click();
    await expect(page.getByText("已提交审批,待审批后上线")).toBeVisible();
    await row.getByRole("button", { name: `审批通过「${name}」` }).click();
    await expect(page.getByRole("alert").filter({ hasText: "不能审批自己创建或提交的活动" }).first()).toBeVisible();
    expect((await campaignNamed(name))?.status).toBe("pending_approval");

    // Another member with the approval grant approves it.
    const other = await browser.newContext();
    const second = await other.newPage();
    await signIn(second, { username: "marketer" });
    await second.goto("/campaigns");
    const theirRow = second.getByRole("grid", { name: "活动列表" }).getByRole("row").filter({ hasText: name });
    await theirRow.getByRole("button", { name: `审批通过「${name}」` }).click();
    await expect(second.getByText("已审批通过并上线")).toBeVisible();
    await other.close();

    await page.reload();
    await row.getByRole("button", { name: `暂停「${name}」` }).click();
    await expect(page.getByText("活动已暂停")).toBeVisible();
    await row.getByRole("button", { name: `上线「${name}」` }).click();
    await expect(page.getByText("活动已上线")).toBeVisible();
    await chooseRowAction(page, row, "结束");
    const confirm = page.getByRole("dialog");
    await expect(confirm).toContainText(`「${name}」结束后将停止发奖,且不可恢复。`);
    await confirm.getByRole("button", { name: "结束" }).click();
    await expect(page.getByText("活动已结束")).toBeVisible();
    await expect(row).toContainText("已结束");
    expect((await campaignNamed(name))?.status).toBe("ended");

    // From the playbook tab.
    await page.getByRole("tab", { name: "玩法库" }).click();
    await page.getByRole("button", { name: /选择玩法/ }).click();
    await page.getByRole("option", { name: "新品试用赠品" }).click();
    const fromPlaybook = page.getByRole("button", { name: "从玩法库建活动" });
    await expect(fromPlaybook).toBeDisabled();
    const gift = uniqueLabel("赠品");
    await page.getByRole("textbox", { name: "赠品名称 *" }).fill(gift);
    await page.getByRole("spinbutton", { name: "发放总量" }).fill("50");
    await fromPlaybook.click();
    await expect(page.getByText("已从玩法库创建活动")).toBeVisible();
    await expect(list.getByRole("row").filter({ hasText: `试用赠品:${gift}` })).toContainText("草稿");
  });

  test("a segment is created, materialised and shows its member count", async ({ page, signIn }) => {
    const name = uniqueLabel("分群");
    await signIn(page);
    await page.goto("/segments");
    await expect(page.getByRole("list", { name: "分群" })).toBeVisible();
    await page.getByRole("textbox", { name: "分群名" }).first().fill(name);
    await page.getByRole("button", { name: "添加 R5 到任一标签" }).click();
    await page.getByRole("button", { name: "添加 R4 到任一标签" }).click();
    await expect(page.getByText("预览:任一含[R5/R4]")).toBeVisible();
    await page.getByRole("button", { name: "创建分群" }).click();
    await expect(page.getByText("分群已创建,点「物化」算命中数。")).toBeVisible();
    const item = page.getByRole("listitem", { name });
    await expect(item.getByText("未物化")).toBeVisible();
    await item.getByRole("button", { name: "物化(算命中数)" }).click();
    const seg = (await api<Array<{ id: string; name: string; memberCount?: number }>>("GET", "/quorin/segments")).find(
      (s) => s.name === name,
    )!;
    expect(seg.memberCount).toBeGreaterThan(0);
    await expect(page.getByText(`已物化「${name}」:命中 ${seg.memberCount} 人。`)).toBeVisible();
    await expect(item.getByText(`${seg.memberCount} 人`)).toBeVisible();
  });

  test("a receipt is rejected with a reason and another approved", async ({ page, signIn }) => {
    await signIn(page);
    await page.goto("/receipts");
    const queue = page.getByRole("grid", { name: "待复核队列" });
    const firstRow = queue.getByRole("row").nth(1);
    await expect(firstRow).toBeVisible();
    const rejectId = (await firstRow.textContent())!.match(/rct_[0-9a-f]{12}/)![0];
    await firstRow.getByRole("button", { name: "驳回" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel("驳回原因").fill("小票与活动门店不符");
    await dialog.getByRole("button", { name: "驳回" }).click();
    await expect(page.getByRole("alert").filter({ hasText: "已驳回" }).first()).toBeVisible();
    await expect(queue.getByRole("row").filter({ hasText: rejectId })).toHaveCount(0);

    const next = queue.getByRole("row").nth(1);
    const approveId = (await next.textContent())!.match(/rct_[0-9a-f]{12}/)![0];
    await next.getByRole("button", { name: "通过" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "通过并发奖" }).click();
    await expect(page.getByText("已通过:补发奖励 + 广告回灌已触发")).toBeVisible();
    // The confirmation's focus trap lasts until its exit animation ends.
    await expect(page.getByRole("dialog")).toHaveCount(0);

    await page.getByRole("textbox", { name: "小票 id" }).fill(rejectId);
    await page.getByRole("textbox", { name: "小票 id" }).press("Enter");
    const found = page.getByRole("region", { name: "查询结果" });
    await expect(found).toContainText("驳回原因:小票与活动门店不符");
    await expect(found).toContainText("已裁决:已驳回");
    expect((await api<{ status: string }>("GET", `/quorin/receipts/${approveId}`)).status).toBe("verified");
  });

  test("the marketing and customer-data pages have no WCAG A/AA violations", async ({ page, signIn, axe }) => {
    await signIn(page);
    const pages: [string, string][] = [
      ["/campaigns", "活动列表"],
      ["/playbooks", "用此玩法建活动"],
      ["/profiles", "画像详情"],
      ["/segments", "新建分群"],
      ["/receipts", "全部小票"],
    ];
    const found: string[] = [];
    for (const [path, landmark] of pages) {
      await page.goto(path);
      await expect(page.getByText(landmark, { exact: true }).first()).toBeVisible();
      await expect(page.getByRole("progressbar", { name: /加载/ })).toHaveCount(0);
      const result = await (await axe(page)).analyze();
      for (const v of result.violations.filter((x) => x.impact === "serious" || x.impact === "critical"))
        found.push(
          `${path}: ${v.id} ${v.nodes.map((n) => `${n.html.slice(0, 80)} ${n.failureSummary ?? ""}`).join(" | ")}`,
        );
    }
    expect(found).toEqual([]);
  });
});
