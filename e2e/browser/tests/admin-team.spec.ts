// Enterprise administration in Chromium against the simulator: members
// (invite, roles, departments, extra scopes, effective permissions), roles
// (create, delete, reset), a team reader who may change nothing, English
// texts on every page, and no serious accessibility violation.
import type { Page } from "@playwright/test";
import { api, API_BASE, DEMO, expect, test } from "./support";

const ORG = "org_demo01";

interface Member {
  id: string;
  username: string;
  name: string;
  primaryEmail: string;
  roles: Array<{ name: string }>;
}

const members = () => api<Member[]>("GET", `/enterprises/${ORG}/users?includePending=true`);
const member = async (username: string) => (await members()).find((m) => m.username === username)!;

type Axe = (p: Page) => Promise<{
  analyze(): Promise<{ violations: Array<{ id: string; impact?: string | null; nodes: Array<{ target: unknown }> }> }>;
}>;

/** Serious and critical violations, each with the elements it was found on. */
async function seriousViolations(page: Page, axe: Axe) {
  const { violations } = await (await axe(page)).analyze();
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => JSON.stringify(n.target)).join(" ")}`);
}

async function tokenOf(username: string): Promise<string> {
  const res = await fetch(`${API_BASE}/auth/headless-login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ companyName: DEMO.company, username, password: DEMO.password, productId: "quorin" }),
  });
  return ((await res.json()) as { access_token: string }).access_token;
}

const table = (page: Page, name: string) => page.getByRole("grid", { name });
const rail = (page: Page) => page.getByRole("navigation", { name: /企业管理|Enterprise administration/ });

async function memberAction(page: Page, name: string, item: string) {
  await expect(async () => {
    await page.getByRole("button", { name: `${name} 的更多操作` }).click();
    await expect(page.getByRole("menuitem", { name: item })).toBeVisible({ timeout: 1500 });
  }).toPass({ timeout: 10_000 });
  await page.getByRole("menuitem", { name: item }).click();
}

test.describe("enterprise administration", () => {
  test("members: invite, roles, departments, extra scopes and effective permissions", async ({ page, signIn, axe }) => {
    const email = `e2e.${crypto.randomUUID().slice(0, 8)}@example.com`;
    await signIn(page);
    await page.goto("/members?page=members");
    await expect(page.getByRole("heading", { name: "成员管理" })).toBeVisible();
    const grid = table(page, "成员管理");
    await expect(grid.getByText("lin.xiao@demo.example")).toBeVisible();

    // Invite: an address without an at sign is refused before anything is sent.
    await page.getByRole("button", { name: "邀请成员" }).first().click();
    const invite = page.getByRole("dialog", { name: "邀请成员" });
    await invite.getByLabel("邮箱地址").fill("not-an-address");
    await invite.getByRole("button", { name: "发送邀请" }).click();
    await expect(invite.getByText("请输入有效的邮箱地址")).toBeVisible();
    await invite.getByLabel("邮箱地址").fill(email);
    await invite.getByRole("checkbox", { name: "只读成员" }).check();
    await invite.getByRole("button", { name: "发送邀请" }).click();
    await expect(invite).toBeHidden();
    const invitedRow = grid.getByRole("row").filter({ hasText: email });
    await expect(invitedRow).toContainText("待激活");
    await expect(invitedRow).toContainText("只读成员");
    expect((await members()).find((m) => m.primaryEmail === email)?.roles.map((r) => r.name)).toEqual(["viewer"]);

    // Roles and departments of a colleague.
    const m6 = await member("member06");
    await memberAction(page, m6.name, "编辑角色");
    const roles = page.getByRole("dialog", { name: /编辑角色/ });
    await roles.getByRole("checkbox", { name: /数据分析师/ }).check();
    await roles.getByRole("button", { name: "保存" }).click();
    await expect(roles).toBeHidden();
    await expect(grid.getByRole("row").filter({ hasText: m6.name })).toContainText("数据分析师");
    expect((await member("member06")).roles.map((r) => r.name)).toContain("data_analyst");

    await memberAction(page, m6.name, "分配部门");
    const depts = page.getByRole("dialog", { name: /分配部门/ });
    await expect(depts.getByRole("checkbox", { name: /华东仓储/ })).toBeChecked();
    await depts.getByRole("checkbox", { name: /客服中心/ }).check();
    await depts.getByRole("button", { name: "保存" }).click();
    await expect(depts).toBeHidden();
    await expect(grid.getByRole("row").filter({ hasText: m6.name })).toContainText("客服中心");

    // Extra scopes: additive, saved, and visible in the effective permissions.
    await memberAction(page, m6.name, "附加权限");
    const extras = page.getByRole("dialog", { name: /附加权限/ });
    await expect(
      extras.getByText("直接授权为「加权」,不会削减角色已有权限。保存后该成员需重新登录才生效。"),
    ).toBeVisible();
    await extras.getByPlaceholder("搜索 scope / 描述 / 分类").fill("shared:audit");
    await extras.getByRole("checkbox", { name: "shared:audit:read" }).check();
    await expect(extras.getByText("已选附加 1 项")).toBeVisible();
    expect(await seriousViolations(page, axe)).toEqual([]);
    await extras.getByRole("button", { name: "保存" }).click();
    await expect(extras.getByText("已保存,成员重新登录后生效")).toBeVisible();
    expect(await api<{ scopes: string[] }>("GET", `/enterprises/${ORG}/members/${m6.id}/direct-scopes`)).toEqual({
      scopes: ["shared:audit:read"],
    });

    await extras.getByRole("button", { name: "查看有效权限" }).click();
    const effective = page.getByRole("dialog", { name: `${m6.name} 的有效权限` });
    await expect(effective.getByText("权限来源溯源")).toBeVisible();
    await expect(effective.getByText("shared:audit:read", { exact: true }).first()).toBeVisible();
    await expect(effective.getByText("直接授权").first()).toBeVisible();
    await expect(effective.getByText("数据分析师")).toBeVisible();
    expect(await seriousViolations(page, axe)).toEqual([]);
  });

  test("roles: create and delete a custom role, reset a system role; every page in English", async ({
    page,
    signIn,
    axe,
  }) => {
    const key = `e2e_${crypto.randomUUID().slice(0, 6).replace(/-/g, "")}`;
    const listed = await api<Array<{ id: string; name: string; scopes: string[] }>>("GET", "/enterprise-admin/roles");
    const designer = listed.find((r) => r.name === "designer")!;
    const viewer = listed.find((r) => r.name === "viewer")!;
    await signIn(page);
    await page.goto("/members?page=roles");
    await expect(page.getByRole("heading", { name: "角色权限" })).toBeVisible();
    const grid = table(page, "角色权限");
    await expect(grid.getByText("designer", { exact: true })).toBeVisible();
    expect(await seriousViolations(page, axe)).toEqual([]);

    // Create: a bad key is refused in the dialog; a good one copies a template's scopes.
    await page.getByRole("button", { name: "新建自定义角色" }).click();
    const create = page.getByRole("dialog", { name: "新建自定义角色" });
    await create.getByLabel("角色标识(name)").fill("a__b");
    await create.getByRole("button", { name: "创建" }).click();
    await expect(create.getByText("标识非法(仅小写字母/数字/下划线,不含 __)")).toBeVisible();
    await create.getByLabel("角色标识(name)").fill(key);
    await create.getByLabel("显示描述").fill("端到端测试角色");
    await create.getByLabel("从模板复制 scope(可选)").selectOption({ label: `只读成员 · ${viewer.scopes.length} 项` });
    await create.getByRole("button", { name: "创建" }).click();
    await expect(page.getByText(`角色已创建 (${key})`)).toBeVisible();
    const row = grid.getByRole("row").filter({ hasText: key });
    await expect(row).toContainText("自定义");
    await expect(row).toContainText(`${viewer.scopes.length} 项`);

    // The editor: ticking and unticking leaves "save" off; a real change saves.
    await row.getByRole("button", { name: `编辑 ${key}` }).click();
    const editor = page.getByRole("dialog", { name: key });
    const saveScopes = editor.getByRole("button", { name: "保存权限点" });
    await expect(saveScopes).toBeDisabled();
    await editor.getByPlaceholder("搜索 scope / 描述 / 分类").fill("quorin:campaign:create");
    const box = editor.getByRole("checkbox", { name: "quorin:campaign:create" });
    await box.check();
    await expect(saveScopes).toBeEnabled();
    await box.uncheck();
    await expect(saveScopes).toBeDisabled();
    await box.check();
    await saveScopes.click();
    await expect(editor.getByText("权限点已保存。持有该角色的成员需重新登录后方可生效。")).toBeVisible();
    expect(await seriousViolations(page, axe)).toEqual([]);
    await editor.getByRole("button", { name: "关闭" }).last().click();

    await row.getByRole("button", { name: `删除 ${key}` }).click();
    const confirmDelete = page.getByRole("dialog", { name: "删除自定义角色?" });
    await expect(confirmDelete).toContainText("0 名成员会失去此角色");
    await confirmDelete.getByRole("button", { name: "删除" }).click();
    await expect(page.getByText("角色已删除")).toBeVisible();
    await expect(grid.getByRole("row").filter({ hasText: key })).toHaveCount(0);

    // Reset a system role the enterprise had customised.
    await api("PUT", `/enterprise-admin/roles/${designer.id}/scopes`, { scopes: ["quorin:code:read"] });
    await page.getByRole("button", { name: "刷新" }).click();
    const designerRow = grid.getByRole("row").filter({ hasText: "designer" });
    await expect(designerRow).toContainText("1 项");
    await designerRow.getByRole("button", { name: /^重置/ }).click();
    await page.getByRole("dialog", { name: "重置系统角色到默认?" }).getByRole("button", { name: "重置" }).click();
    await expect(page.getByText("已重置到系统默认")).toBeVisible();
    await expect(designerRow).toContainText(`${designer.scopes.length} 项`);

    // English: the shell's switch reaches every administration page.
    await page.getByRole("radio", { name: "English" }).click();
    const headings: Record<string, string> = {
      Overview: "Enterprise Overview",
      Members: "Members",
      Roles: "Role Permissions",
      // Departments, sub-administrators and data permissions.
      Departments: "Departments",
      "Sub-admins": "Sub-administrators",
      "Shop Access": "Seller Account Binding",
      "Permission Explorer": "Permission explorer",
      Requests: "Access Requests",
      "Single Sign-On": "Single Sign-On",
      Integrations: "Integrations",
      Notifications: "Notification preferences",
      "Cloud Credentials": "Cloud Credentials",
      "Cloud Accounts": "Cloud Accounts",
      "Audit Log": "Activity log",
    };
    const names = await rail(page).getByRole("button").allTextContents();
    expect(names).toEqual([
      "Overview",
      "Members",
      "Roles",
      "Departments",
      "Sub-admins",
      "Shop Access",
      "Permission Explorer",
      "Requests",
      "Single Sign-On",
      "Integrations",
      "Notifications",
      "Cloud Credentials",
      "Cloud Accounts",
      "Audit Log",
    ]);
    for (const name of names) {
      await rail(page).getByRole("button", { name, exact: true }).click();
      const main = page.getByRole("main", { name });
      if (headings[name]) await expect(main.getByRole("heading", { name: headings[name], exact: true })).toBeVisible();
      else await expect(main.getByText("This page is under construction")).toBeVisible();
    }
    await rail(page).getByRole("button", { name: "Overview", exact: true }).click();
    await expect(page.getByText("Members without a role")).toBeVisible();
    await expect(page.getByText("Common entries")).toBeVisible();
  });

  test("a team reader sees roles read-only and the simulator refuses their write", async ({ page, signIn, axe }) => {
    await signIn(page, "teamlead");
    await page.goto("/members?page=roles");
    // The roles page is not theirs: the console shows the first page they may see.
    await expect(page.getByRole("heading", { name: "企业管理概览" })).toBeVisible();
    await expect(rail(page).getByRole("button", { name: "角色" })).toHaveCount(0);

    await rail(page).getByRole("button", { name: "成员" }).click();
    await expect(page.getByRole("heading", { name: "成员管理" })).toBeVisible();
    await expect(page.getByRole("button", { name: "邀请成员" })).toBeDisabled();
    await page.getByRole("button", { name: "许诺 的更多操作" }).click();
    for (const item of ["编辑角色", "附加权限", "分配部门", "移出企业"]) {
      await expect(page.getByRole("menuitem", { name: item })).toHaveAttribute("aria-disabled", "true");
    }
    await page.keyboard.press("Escape");
    expect(await seriousViolations(page, axe)).toEqual([]);

    const token = await tokenOf("teamlead");
    const me = await member("teamlead");
    const owner = (await api<Array<{ id: string; name: string }>>("GET", `/enterprises/${ORG}/roles`)).find(
      (r) => r.name === "owner",
    )!;
    const res = await fetch(`${API_BASE}/enterprises/${ORG}/members/${me.id}/roles`, {
      method: "PATCH",
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body: JSON.stringify({ roleIds: [owner.id] }),
    });
    expect(res.status).toBe(403);
    expect((await member("teamlead")).roles.map((r) => r.name)).toEqual(["viewer"]);
  });
});
