import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import DevPortalPage from "./DevPortalPage";

let sim: PageSim;
let sent: Array<{ method: string; path: string; body: string }>;

beforeEach(async () => {
  sim = await signedInSim();
  sent = [];
  const inner = globalThis.fetch;
  globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    const url = new URL(req.url);
    sent.push({ method: req.method, path: url.pathname + url.search, body: await req.clone().text() });
    return inner(req);
  };
});
afterEach(cleanup);

const open = () => renderPage(<DevPortalPage />, "/devportal");
const loaded = async () => {
  await screen.findByText("ERP 同步");
};

async function rowAction(table: string, rowText: string, item: string) {
  const user = userEvent.setup();
  const row = within(screen.getByRole("grid", { name: table }))
    .getAllByRole("row")
    .find((r) => r.textContent?.includes(rowText))!;
  await user.click(within(row).getByRole("button", { name: "行操作" }));
  const menu = await screen.findByRole("menu", { name: "行操作菜单" });
  await user.click(within(menu).getByRole("menuitem", { name: item }));
}

describe("developer portal", () => {
  it("shows an issued API key once, in the dialog only: not in the query cache, not after closing", async () => {
    const user = userEvent.setup();
    const { client } = open();
    await loaded();
    await user.click(screen.getByRole("tab", { name: "沙箱 sandbox" }));
    expect(screen.getByText("沙箱 key:返回合成数据、写操作 no-op、不计配额,供集成联调。")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "签发" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("沙箱 API Key 已签发")).toBeTruthy();
    const secret = within(dialog).getByText(/^qk_test_/).textContent!;
    const issue = sent.find((r) => r.method === "POST" && r.path.endsWith("/devportal/api-keys"))!;
    // No label typed: no label key.
    expect(JSON.parse(issue.body)).toEqual({ scopes: ["quorin:code:read"], mode: "sandbox" });

    const cached = JSON.stringify([
      client
        .getQueryCache()
        .getAll()
        .map((q) => q.state.data),
      client
        .getMutationCache()
        .getAll()
        .map((m) => m.state),
    ]);
    expect(cached).not.toContain(secret);
    await user.click(within(dialog).getByRole("button", { name: "我已复制并保存" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.queryByText(secret)).toBeNull();
    expect(document.body.innerHTML).not.toContain(secret);
    // The list now holds the key by its prefix.
    await waitFor(() => expect(screen.getAllByText(`${secret.slice(0, 14)}…`).length).toBeGreaterThan(0));

    // A publishable key with neither label nor origins is issued from an empty record.
    await user.click(screen.getByRole("button", { name: "签发 pk" }));
    const pkDialog = await screen.findByRole("dialog");
    expect(within(pkDialog).getByText("Publishable Key 已签发")).toBeTruthy();
    expect(sent.find((r) => r.method === "POST" && r.path.endsWith("/publishable-keys"))!.body).toBe("{}");
    await user.click(within(pkDialog).getByRole("button", { name: "我已复制并保存" }));
  });

  it("shows the usage against the quota, and an invalid daily limit is an input error, not unlimited", async () => {
    const user = userEvent.setup();
    open();
    await loaded();
    const grid = screen.getByRole("grid", { name: "API Key 列表" });
    const rows: Array<[string, string]> = [
      ["ERP 同步", "8 / 10"],
      ["数据仓库", "10 / 10"],
      ["联调沙箱", "沙箱不计配额"],
      ["BI 报表", "不限"],
    ];
    for (const [label, text] of rows)
      expect(
        within(grid)
          .getAllByRole("row")
          .find((r) => r.textContent?.includes(label))?.textContent,
      ).toContain(text);

    await rowAction("API Key 列表", "ERP 同步", "设配额");
    const modal = await screen.findByRole("dialog");
    const field = within(modal).getByLabelText("每日配额(留空/0 = 不限)");
    expect(field).toHaveValue(10);
    await user.clear(field);
    await user.type(field, "-5");
    expect(within(modal).getByRole("button", { name: "保存配额" })).toBeDisabled();
    expect(within(modal).getByText("请输入不小于 0 的整数;留空或 0 表示不限")).toBeTruthy();
    await user.clear(field);
    await user.click(within(modal).getByRole("button", { name: "保存配额" }));
    expect(await screen.findByText("每日配额已更新")).toBeTruthy();
    const put = sent.find((r) => r.method === "PUT" && r.path.endsWith("/quota"))!;
    expect(JSON.parse(put.body)).toEqual({ dailyLimit: 0 });
    await waitFor(() =>
      expect(
        within(grid)
          .getAllByRole("row")
          .find((r) => r.textContent?.includes("ERP 同步"))?.textContent,
      ).toContain("不限"),
    );
  });

  it("keeps a drawer open with its input and its error when the save is refused", async () => {
    const user = userEvent.setup();
    open();
    await loaded();
    await rowAction("publishable key 列表", "官网小票采集", "编辑来源");
    const drawer = await screen.findByRole("dialog");
    const input = within(drawer).getByLabelText("允许来源 origins(留空=开放任意来源)");
    await user.type(input, "shop.example.com{Enter}");
    await user.click(within(drawer).getByRole("button", { name: "保存来源" }));
    expect(await within(drawer).findByText(/来源格式不正确:shop\.example\.com/)).toBeTruthy();
    expect(screen.getByRole("dialog")).toBe(drawer);
    expect(within(drawer).getByText("shop.example.com")).toBeTruthy();
    expect(screen.queryByText("来源白名单已更新")).toBeNull();

    // Mended, it saves: the drawer closes and the page reports.
    await user.click(within(drawer).getByRole("button", { name: "移除 shop.example.com" }));
    await user.click(within(drawer).getByRole("button", { name: "保存来源" }));
    expect(await screen.findByText("来源白名单已更新")).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("fails all three tables together and one retry reloads them", async () => {
    const user = userEvent.setup();
    const held = sim.hold("GET", "/api/v1/quorin/devportal/webhooks");
    sim.before("GET", "/api/v1/quorin/publishable-keys", () => {
      throw new Error("network down");
    });
    open();
    held.release();
    await waitFor(() => expect(screen.getAllByText("加载失败")).toHaveLength(3));
    await user.click(screen.getAllByRole("button", { name: "重试" })[0]!);
    await loaded();
    expect(screen.getByRole("grid", { name: "publishable key 列表" })).toBeTruthy();
    expect(screen.getByRole("grid", { name: "Webhook 列表" })).toBeTruthy();
  });
});
