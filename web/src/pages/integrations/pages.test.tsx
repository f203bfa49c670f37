import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderPage, signedInSim } from "../../test/renderPage";
import CredentialsPage from "./CredentialsPage";
import DomainsPage from "./DomainsPage";
import IntegrationsPage from "./IntegrationsPage";
import { useQuery } from "@tanstack/react-query";
import { allowlistQueries } from "../../api/allowlist";

/** The allowlist as the experience builder's redirect check reads it (its query). */
function BuilderAllowlist() {
  const allowlist = useQuery(allowlistQueries.list());
  return <output aria-label="builder allowlist">{allowlist.data?.map((d) => d.domain).join(" ")}</output>;
}

let sent: Array<{ method: string; path: string; body: string }>;
let offset = 0;
/** Answers matching requests with a fixed status and body instead of the simulator. */
let override: { method: string; path: RegExp; status: number; body: unknown } | null = null;

beforeEach(async () => {
  offset = 0;
  override = null;
  await signedInSim({ now: () => Date.now() + offset });
  sent = [];
  const inner = globalThis.fetch;
  globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    const url = new URL(req.url);
    sent.push({ method: req.method, path: url.pathname + url.search, body: await req.clone().text() });
    if (override && req.method === override.method && override.path.test(url.pathname + url.search))
      return new Response(JSON.stringify(override.body), {
        status: override.status,
        headers: { "content-type": "application/json" },
      });
    return inner(req);
  };
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const rowOf = (grid: string, text: string) =>
  within(screen.getByRole("grid", { name: grid }))
    .getAllByRole("row")
    .find((r) => r.textContent?.includes(text))!;

async function openMenu(grid: string, text: string) {
  await userEvent.setup().click(within(rowOf(grid, text)).getByRole("button", { name: "行操作" }));
  return screen.findByRole("menu", { name: "行操作菜单" });
}

describe("integrations", () => {
  it("opens only an http(s) install address, without opener, with the shop encoded", async () => {
    const user = userEvent.setup();
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    renderPage(<IntegrationsPage />, "/integrations");
    await user.type(await screen.findByLabelText("店铺域名"), " brand.myshopify.com ");
    await user.click(screen.getByRole("button", { name: "一键安装 App(OAuth 授权)" }));
    expect(await screen.findByText("已打开授权页;完成安装后回到此页刷新即见「已连接」")).toBeTruthy();
    expect(opened).toHaveBeenCalledWith(
      expect.stringMatching(/^https:\/\/brand\.myshopify\.com\/admin\/oauth\/authorize\?/),
      "_blank",
      "noopener,noreferrer",
    );
    expect(sent.find((r) => r.path.includes("/apps/"))?.path).toBe(
      "/api/v1/quorin/apps/shopify/install?shop=brand.myshopify.com",
    );

    opened.mockClear();
    override = { method: "GET", path: /\/apps\/shopify\/install/, status: 200, body: { url: "javascript:alert(1)" } };
    await user.clear(screen.getByLabelText("店铺域名"));
    await user.type(screen.getByLabelText("店铺域名"), "a&b=c.example");
    await user.click(screen.getByRole("button", { name: "一键安装 App(OAuth 授权)" }));
    expect(await screen.findByText("授权地址不是 http(s) 地址,已拒绝打开")).toBeTruthy();
    expect(opened).not.toHaveBeenCalled();
    expect(sent.filter((r) => r.path.includes("/apps/")).at(-1)?.path).toBe(
      "/api/v1/quorin/apps/shopify/install?shop=a%26b%3Dc.example",
    );
  });

  it("marks a connection without credentials as a placeholder and hides one-click install for WooCommerce", async () => {
    const user = userEvent.setup();
    renderPage(<IntegrationsPage />, "/integrations");
    expect(await screen.findByText("部分连接为「仅登记」,未走 App 授权")).toBeTruthy();
    expect(within(rowOf("已配置连接列表", "outlet.brand-demo.example")).getByText("占位")).toBeTruthy();
    expect(within(rowOf("已配置连接列表", "brand-demo.myshopify.com")).queryByText("占位")).toBeNull();
    await user.click(screen.getByRole("button", { name: "WooCommerce" }));
    expect(screen.queryByRole("button", { name: "一键安装 App(OAuth 授权)" })).toBeNull();
    await user.type(screen.getByLabelText("店铺域名"), "store.example.com");
    await user.click(screen.getByRole("button", { name: "添加连接" }));
    expect(await screen.findByText("连接已添加(默认未连接)")).toBeTruthy();
    await waitFor(() => expect(rowOf("已配置连接列表", "store.example.com").textContent).toContain("未连接"));
  });

  it("warns that a snippet with a loopback API address needs a public one", async () => {
    const user = userEvent.setup();
    renderPage(<IntegrationsPage />, "/integrations");
    const code = await screen.findByRole("region", { name: "嵌入代码" });
    expect(code.textContent).toContain('data-quorin-token="<TOKEN>" data-quorin-mode="inline"');
    expect(screen.queryByText("当前 API 地址是本机回环地址")).toBeNull();
    await user.click(screen.getByRole("button", { name: /headless SDK/ }));
    expect(screen.getByText("当前 API 地址是本机回环地址")).toBeTruthy();
    expect(screen.getByRole("region", { name: "嵌入代码" }).textContent).toContain(
      "apiBase: 'http://127.0.0.1:4200/api/v1'",
    );
  });

  it("adds allowlist domains in lower case, offers no removal of synced ones and shows a refused removal", async () => {
    const user = userEvent.setup();
    renderPage(
      <>
        <IntegrationsPage />
        <BuilderAllowlist />
      </>,
      "/integrations",
    );
    // The builder reads the same entries and is refreshed by the page's change.
    await waitFor(() => expect(screen.getByLabelText("builder allowlist").textContent).toContain("shop.brand.example"));
    await user.type(await screen.findByLabelText("添加域名(手工)"), "Docs.Brand.Example");
    await user.click(screen.getByRole("button", { name: "添加" }));
    expect(await screen.findByText("已加入白名单:docs.brand.example")).toBeTruthy();
    expect(JSON.parse(sent.find((r) => r.method === "POST" && r.path.endsWith("/allowlist"))!.body)).toEqual({
      domain: "docs.brand.example",
    });
    await waitFor(() => expect(rowOf("扫码目的地白名单", "docs.brand.example")).toBeTruthy());
    expect(screen.getByLabelText("builder allowlist").textContent).toContain("docs.brand.example");

    const synced = await openMenu("扫码目的地白名单", "www.brand-demo.example");
    expect(within(synced).getByRole("menuitem", { name: "移出白名单" }).getAttribute("aria-disabled")).toBe("true");
    await user.keyboard("{Escape}");

    override = {
      method: "DELETE",
      path: /\/allowlist\//,
      status: 403,
      body: { message: "权限不足: 需要 quorin:openplatform:manage" },
    };
    await user.click(
      within(await openMenu("扫码目的地白名单", "docs.brand.example")).getByRole("menuitem", { name: "移出白名单" }),
    );
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "移出" }));
    expect(await screen.findByText("权限不足: 需要 quorin:openplatform:manage")).toBeTruthy();
    expect(screen.queryByText(/已移出/)).toBeNull();
    expect(rowOf("扫码目的地白名单", "docs.brand.example")).toBeTruthy();
  });
});

describe("platform credentials", () => {
  it("saves only when the secret is typed, sends only typed fields, and never shows a stored value", async () => {
    const user = userEvent.setup();
    renderPage(<CredentialsPage />, "/credentials");
    const card = (await screen.findByRole("heading", { name: "WooCommerce" })).closest("section")!;
    expect(within(card).getByText("已配")).toBeTruthy();
    expect(within(card).getByText("siteUrl: https://shop.brand-demo.example")).toBeTruthy();
    expect(within(card).queryByText(/consumer/i, { selector: "span.font-mono" })).toBeNull();
    const save = within(card).getByRole("button", { name: "保存" });
    expect(save).toBeDisabled();
    await user.type(within(card).getByLabelText("站点地址 *"), "https://x.example");
    expect(save).toBeDisabled();
    await user.clear(within(card).getByLabelText("站点地址 *"));
    expect(within(card).getByLabelText("Consumer Key *")).toHaveAttribute("type", "password");
    const secret = within(card).getByLabelText("Consumer Secret *");
    expect(secret).toHaveAttribute("type", "password");
    expect(secret).toHaveAttribute("placeholder", "已配置,留空保持不变");
    expect(secret).toHaveValue("");
    await user.type(secret, "cs-new-secret");
    await user.click(save);
    expect(await screen.findByText("WooCommerce 凭证已保存")).toBeTruthy();
    const put = sent.find((r) => r.method === "PUT")!;
    expect([put.path, JSON.parse(put.body)]).toEqual([
      "/api/v1/quorin/credentials/woo",
      { fields: { consumerSecret: "cs-new-secret" } },
    ]);
    expect(within(card).getByLabelText("Consumer Secret *")).toHaveValue("");
    expect(document.body.innerHTML).not.toContain("cs-new-secret");
  });

  it("saves a platform with no secret field, shows platform scope and refuses the enterprise's import", async () => {
    const user = userEvent.setup();
    renderPage(<CredentialsPage />, "/credentials");
    const veryfi = (await screen.findByRole("heading", { name: "Veryfi 小票 OCR" })).closest("section")!;
    expect(within(veryfi).getByText("平台级")).toBeTruthy();
    expect(within(veryfi).queryByText(/_scope/)).toBeNull();

    const shopify = screen.getByRole("heading", { name: "Shopify" }).closest("section")!;
    const save = within(shopify).getByRole("button", { name: "保存" });
    expect(save).toBeDisabled();
    await user.type(within(shopify).getByLabelText("店铺域名 *"), "brand.myshopify.com");
    await user.click(save);
    expect(await screen.findByText("Shopify 凭证已保存")).toBeTruthy();
    await waitFor(() => expect(within(shopify).getByText("已配")).toBeTruthy());
    await user.click(within(shopify).getByRole("button", { name: "测试" }));
    expect(await within(shopify).findByText("字段齐全(未实连)")).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "从环境导入(平台级)" }));
    expect(await screen.findByText(/平台级凭证由平台运营方管理/)).toBeTruthy();
  });
});

describe("custom domains", () => {
  it("guides the DNS set-up, verifies, and once domain and certificate are active the guide goes", async () => {
    const user = userEvent.setup();
    renderPage(<DomainsPage />, "/domains");
    await user.type(await screen.findByLabelText("域名(如 scan.yourbrand.com)"), " go.brand.example{Enter}");
    expect(await screen.findByText("已添加域名 go.brand.example,按引导配置 DNS 后验证")).toBeTruthy();
    const guide = (await screen.findByRole("heading", { name: "DNS 配置引导" })).closest("section")!;
    await waitFor(() => expect(within(guide).getAllByText("go.brand.example").length).toBeGreaterThan(0));
    expect(within(guide).getAllByText("_quorin-verify").length).toBeGreaterThan(0);

    const item = within(guide)
      .getAllByRole("region")
      .find((r) => r.getAttribute("aria-labelledby") && r.textContent?.includes("go.brand.example"))!;
    await user.click(within(item).getByRole("button", { name: "验证" }));
    expect(await screen.findByText("已提交验证,等待 DNS 校验")).toBeTruthy();
    await waitFor(() => expect(rowOf("白标域名列表", "go.brand.example").textContent).toContain("验证中"));

    offset += 60_000;
    await user.click(within(rowOf("白标域名列表", "go.brand.example")).getByRole("button", { name: "刷新 TLS" }));
    await waitFor(() => expect(rowOf("白标域名列表", "go.brand.example").textContent).toContain("已签发"));
    expect(rowOf("白标域名列表", "go.brand.example").textContent).toContain("已生效");
    // m.brand-demo.example of the seed is still pending: its entry stays, ours has gone.
    await waitFor(() =>
      expect(screen.getByRole("heading", { name: "DNS 配置引导" }).closest("section")!.textContent).not.toContain(
        "go.brand.example",
      ),
    );
  });
});
