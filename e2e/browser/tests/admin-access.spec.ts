// Enterprise administration II in Chromium against the simulator: the
// department tree, a sub-administrator grant with a per-module override,
// bulk shop grant and revoke, and an access request a member raises and an
// administrator approves, after which the member's access really changes.
import type { Page } from "@playwright/test";
import { api, expect, test } from "./support";

const ORG = "org_demo01";

interface Node {
  id: string;
  name: string;
  treePath: string;
  leaderUserId?: string | null;
  children: Node[];
}
const flatten = (nodes: Node[]): Node[] => nodes.flatMap((n) => [n, ...flatten(n.children)]);
const departments = async () => flatten(await api<Node[]>("GET", "/departments"));

/** The member's shop grants, as the platform resolves them. */
async function shopGrantsOf(userId: string): Promise<string[]> {
  const eff = await api<{ shops: Array<{ shopId: string; permission: string; via: string }> }>(
    "GET",
    `/enterprise-admin/effective-permissions?userId=${userId}`,
  );
  return eff.shops.filter((s) => s.via === "share").map((s) => `${s.shopId}:${s.permission}`);
}

const grid = (page: Page, name: string) => page.getByRole("grid", { name });

test.describe("enterprise administration: access", () => {
  test("departments: a tree with a leader and members, and a moved subtree", async ({ page, signIn }) => {
    const tag = crypto.randomUUID().slice(0, 6);
    const root = `E2E 区域 ${tag}`;
    const child = `E2E 小组 ${tag}`;
    await signIn(page);
    await page.goto("/members?page=departments");
    await expect(page.getByRole("heading", { name: "部门管理" })).toBeVisible();

    await page.getByRole("button", { name: "新建部门" }).first().click();
    const create = page.getByRole("dialog", { name: "新建部门" });
    await create.getByRole("button", { name: "保存" }).click();
    await expect(create.getByText("请填写部门名称。")).toBeVisible();
    await create.getByLabel("名称").fill(root);
    await create.getByRole("button", { name: "保存" }).click();
    await expect(create).toBeHidden();
    await expect(page.getByRole("heading", { name: root })).toBeVisible();

    // A sub-department under the new one, from its row's "+".
    await page.getByRole("button", { name: `新建子部门 · ${root}` }).click();
    const sub = page.getByRole("dialog", { name: "新建部门" });
    await expect(sub.getByText(`归属于:${root}`)).toBeVisible();
    await sub.getByLabel("名称").fill(child);
    await sub.getByRole("button", { name: "保存" }).click();
    await expect(page.getByRole("heading", { name: child })).toBeVisible();

    // Leader and members of the sub-department.
    await page.getByRole("button", { name: "设置主管" }).click();
    const leader = page.getByRole("dialog", { name: "设置主管" });
    await leader.getByLabel("选择成员").selectOption({ label: "孙悦" });
    await leader.getByRole("button", { name: "保存" }).click();
    await expect(page.getByTestId("department-leader")).toHaveText("孙悦");
    await page.getByRole("button", { name: "添加成员" }).click();
    const add = page.getByRole("dialog", { name: "添加成员" });
    await add.getByRole("button", { name: /孙悦/ }).click();
    await add.getByRole("button", { name: /钱程/ }).click();
    await add.getByRole("button", { name: "添加 2 人" }).click();
    const list = page.getByRole("list", { name: "成员" });
    await expect(list.getByRole("listitem")).toHaveCount(2);
    await expect(list.getByText("主管")).toBeVisible();

    // The parent holds a child: its delete is blocked before any request.
    await page.getByRole("list", { name: "组织架构" }).getByText(root, { exact: true }).click();
    await expect(page.getByRole("heading", { name: root })).toBeVisible();
    await page.getByRole("button", { name: "删除" }).click();
    const del = page.getByRole("dialog", { name: "删除" });
    await expect(del.getByText("该部门下还有子部门,请先移走或删除后再删除本部门。")).toBeVisible();
    await expect(del.getByRole("button", { name: "确认删除" })).toBeDisabled();
    await del.getByRole("button", { name: "取消" }).click();

    // Move the parent (with its subtree) under 总部: the parent choices never offer its own subtree.
    await page.getByRole("button", { name: "编辑" }).click();
    const edit = page.getByRole("dialog", { name: "编辑部门" });
    const options = await edit.getByLabel("上级部门").locator("option").allTextContents();
    expect(options.map((o) => o.trim())).not.toContain(child);
    await edit.getByLabel("上级部门").selectOption({ label: "总部" });
    await edit.getByRole("button", { name: "保存" }).click();
    await expect(edit).toBeHidden();
    await expect(async () => {
      const all = await departments();
      const r = all.find((d) => d.name === root)!;
      const c = all.find((d) => d.name === child)!;
      expect(r.treePath).toBe(`1,${r.id}`);
      expect(c.treePath).toBe(`1,${r.id},${c.id}`);
      expect(c.leaderUserId).toBe("usr_noscope01");
      expect(all.find((d) => d.id === "12")!.treePath).toBe("12");
    }).toPass({ timeout: 5000 });
  });

  test("sub-administrators: a grant with a per-module override", async ({ page, signIn }) => {
    await signIn(page);
    await page.goto("/members?page=sub-admins");
    await expect(page.getByRole("heading", { name: "子管理员授权" })).toBeVisible();
    await page.getByRole("button", { name: "新建授权" }).first().click();
    const drawer = page.getByRole("dialog", { name: "新建子管理员授权" });
    await drawer.getByRole("button", { name: "创建授权" }).click();
    await expect(drawer.getByText("请先选择一名成员。")).toBeVisible();
    await drawer.getByLabel("选择一名成员").selectOption({ label: "钱程 · qian.cheng@demo.example" });
    await drawer.getByRole("button", { name: /^quorin/ }).click();
    await drawer.getByRole("checkbox", { name: /quorin:code:\*/ }).check();
    await drawer.getByRole("checkbox", { name: /quorin:campaign:\*/ }).check();
    await drawer.getByLabel("全局数据范围").selectOption("1");
    await drawer.getByRole("button", { name: "单独设定 · quorin:code:*" }).click();
    await drawer
      .getByRole("group", { name: "quorin:code:* · 数据档" })
      .getByRole("button", { name: "5 · 仅本人" })
      .click();
    await expect(drawer.getByText("已选 2 个模块")).toBeVisible();
    await drawer.getByRole("button", { name: "创建授权" }).click();
    await expect(drawer).toBeHidden();

    const row = grid(page, "子管理员授权").getByRole("row", { name: /钱程/ });
    await expect(row.getByText("1 项独立")).toBeVisible();
    await expect(row.getByText("全部数据")).toBeVisible();
    const grants = await api<
      Array<{
        userId: string;
        dataScope: number;
        moduleScopes: string[];
        moduleDataScopes?: unknown;
        revokedAt?: string;
      }>
    >("GET", "/sub-admins");
    const g = grants.find((x) => x.userId === "usr_lapsed01" && !x.revokedAt)!;
    expect(g.moduleScopes).toEqual(["quorin:code:*", "quorin:campaign:*"]);
    expect(g.dataScope).toBe(1);
    expect(g.moduleDataScopes).toEqual({ "quorin:code:*": { dataScope: 5, managedDeptIds: [], managedShopIds: [] } });
  });

  test("shop access: bulk grant, then bulk revoke", async ({ page, signIn }) => {
    const mine = async () =>
      (
        await api<Array<{ userId: string; shopId: string; permission: string }>>(
          "GET",
          "/enterprise-admin/shop-membership?limit=2000",
        )
      ).filter((g) => g.userId === "usr_outsider01");
    await signIn(page);
    await page.goto("/members?page=shop-binding");
    await expect(page.getByRole("heading", { name: "卖家账号绑定" })).toBeVisible();
    const shops = page.getByRole("region", { name: "店铺" });
    const users = page.getByRole("region", { name: "成员" });
    await shops.getByRole("checkbox", { name: /启衡微信小店/ }).check();
    await shops.getByRole("checkbox", { name: /Quorin DE/ }).check();
    await users.getByRole("checkbox", { name: /周宁/ }).check();
    await expect(page.getByText("共 2 条直接绑定")).toBeVisible();
    await page.getByLabel("权限").first().selectOption("read");
    await page.getByRole("button", { name: "批量授权", exact: true }).last().click();
    await expect(page.getByText("已新增 2 条,跳过 0 条已存在。")).toBeVisible();
    expect((await mine()).map((g) => `${g.shopId}:${g.permission}`).sort()).toEqual(["shp_0006:read", "shp_0008:read"]);

    await page.getByRole("tab", { name: /现有绑定/ }).click();
    await page.getByPlaceholder("按店铺 / 成员 / 邮箱搜索").fill("周宁");
    await expect(page.getByText(/^2 \/ \d+ 条绑定$/)).toBeVisible();
    await page.getByRole("checkbox", { name: "全选" }).check();
    await page.getByRole("button", { name: "撤销选中（2）" }).click();
    const confirm = page.getByRole("dialog", { name: "撤销" });
    await expect(confirm.getByText("确认批量撤销选中的 2 条绑定?此操作不可恢复。")).toBeVisible();
    await confirm.getByRole("button", { name: "撤销" }).click();
    await expect(page.getByText("没有匹配结果")).toBeVisible();
    expect(await mine()).toEqual([]);
  });

  test("requests: a member asks for a shop, an administrator approves, the member then sees it", async ({
    page,
    browser,
    signIn,
  }) => {
    expect(await shopGrantsOf("usr_oper01")).not.toContain("shp_0002:write");

    await signIn(page, "operator");
    await page.goto("/members?page=requests");
    await expect(page.getByRole("heading", { name: "授权申请" })).toBeVisible();
    // Not a team manager: no approval queue.
    await expect(page.getByRole("tab", { name: "审批队列" })).toHaveCount(0);
    // The targets are the shops the member can see; the JD shop is in their department but not granted.
    await page.getByPlaceholder("按店铺名 / ID 搜索").fill("京东");
    await page.getByRole("checkbox", { name: /启衡京东自营店/ }).check();
    await page.getByLabel("申请权限级别").selectOption("write");
    await page.getByLabel("申请理由").fill("接手京东大促");
    await page.getByRole("button", { name: "提交申请" }).click();
    await expect(page.getByText("已提交 1 项申请,等待审批。")).toBeVisible();

    const admin = await browser.newPage();
    await signIn(admin);
    await admin.goto("/members?page=requests");
    await admin.getByRole("tab", { name: "审批队列" }).click();
    // A row is named by its first cell: find ours by its reason.
    const row = grid(admin, "审批队列").getByRole("row").filter({ hasText: "接手京东大促" });
    await row.getByRole("button", { name: "通过" }).click();
    const decide = admin.getByRole("dialog", { name: "通过" });
    await expect(decide.getByText("通过后将自动把该店铺可见性授予申请人(约 60 秒内生效)。")).toBeVisible();
    await decide.getByLabel("审批备注(可选)").fill("同意");
    await decide.getByRole("button", { name: "通过" }).click();
    await expect(decide).toBeHidden();
    await expect(grid(admin, "审批队列").getByRole("row").filter({ hasText: "接手京东大促" })).toHaveCount(0);
    await admin.close();

    expect(await shopGrantsOf("usr_oper01")).toContain("shp_0002:write");
    await page.getByRole("tab", { name: "我的申请" }).click();
    await page.getByRole("button", { name: "刷新" }).click();
    await expect(
      grid(page, "我的申请").getByRole("row").filter({ hasText: "接手京东大促" }).getByText("已通过"),
    ).toBeVisible();
  });
});
