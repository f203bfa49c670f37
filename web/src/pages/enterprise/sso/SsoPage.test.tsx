// The single sign-on page against the in-process simulator: creating an OIDC
// configuration, editing it without retyping the secret, testing it, the
// metadata shown as text and the pending state of an absent endpoint.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signedInSim, type PageSim } from "../../../test/renderPage";
import { renderConsole } from "../testing";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(() => vi.unstubAllGlobals());

/** Records request bodies sent to paths starting with `prefix`. */
function spyBodies(prefix: string) {
  const inner = globalThis.fetch;
  const bodies: Array<{ method: string; path: string; body: string }> = [];
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    const path = new URL(req.url).pathname;
    if (path.includes(prefix) && req.method !== "GET")
      bodies.push({ method: req.method, path, body: await req.clone().text() });
    return inner(req);
  });
  return bodies;
}

describe("single sign-on page", () => {
  it("creates an OIDC configuration, keeps its secret on edit and tests it", async () => {
    void sim;
    const user = userEvent.setup();
    const bodies = spyBodies("/sso");
    await renderConsole("sso");
    await screen.findByText("集团 ADFS");
    await user.click(screen.getAllByRole("button", { name: "新建配置" })[0]!);
    const drawer = await screen.findByRole("dialog");
    await user.type(within(drawer).getByLabelText(/名称/), "Okta");
    await user.type(within(drawer).getByLabelText("Issuer"), "https://login.okta.example");
    await user.type(within(drawer).getByLabelText("Client ID"), "cid");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    expect(await within(drawer).findByRole("alert")).toHaveTextContent("Client Secret 必填。");
    await user.type(within(drawer).getByLabelText("Client Secret"), "typed-secret-1");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    const row = (await screen.findByText("Okta")).closest("tr") as HTMLElement;

    await user.click(within(row).getByRole("button", { name: "编辑" }));
    const edit = await screen.findByRole("dialog");
    const secret = within(edit).getByLabelText("Client Secret") as HTMLInputElement;
    expect(secret.value).toBe("");
    expect(secret.placeholder).toBe("留空 = 保持不变");
    await user.clear(within(edit).getByLabelText(/名称/));
    await user.type(within(edit).getByLabelText(/名称/), "Okta 2");
    await user.click(within(edit).getByRole("button", { name: "保存" }));
    const edited = (await screen.findByText("Okta 2")).closest("tr") as HTMLElement;
    const patch = bodies.find((b) => b.method === "PATCH");
    expect(JSON.parse(patch!.body).config.clientSecret).toBeUndefined();

    await user.click(within(edited).getByRole("button", { name: "测试配置" }));
    const test = await screen.findByRole("dialog");
    await user.click(within(test).getByRole("button", { name: "执行校验" }));
    expect(await within(test).findByText("全部校验通过")).toBeInTheDocument();
    expect(within(test).getByText("clientSecret · 已配置")).toBeInTheDocument();
  });

  it("shows the SP metadata as text", async () => {
    const user = userEvent.setup();
    await renderConsole("sso");
    const row = (await screen.findByText("集团 ADFS")).closest("tr") as HTMLElement;
    await user.click(within(row).getByRole("button", { name: "SP 元数据" }));
    const dialog = await screen.findByRole("dialog");
    await user.click(within(dialog).getByRole("button", { name: "加载元数据" }));
    const block = await within(dialog).findByTestId("sso-metadata");
    expect(block.textContent).toMatch(/^<\?xml/);
    expect(block.querySelector("md\\:EntityDescriptor, EntityDescriptor")).toBeNull();
  });

  it("shows the pending state when the endpoint is absent", async () => {
    const inner = globalThis.fetch;
    vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
      const req = new Request(input, init);
      if (new URL(req.url).pathname.endsWith("/sso")) return new Response("{}", { status: 404 });
      return inner(req);
    });
    await renderConsole("sso");
    expect(await screen.findByText("SSO 端点待合入")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole("button", { name: "新建配置" })).toBeNull());
  });
});
