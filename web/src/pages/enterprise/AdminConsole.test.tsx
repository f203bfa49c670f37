// The administration console against the in-process simulator: the rail and
// its fallbacks, the overview's figures and its failures, the members page's
// guards, and texts that stay text.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commitSignIn, signIn } from "../../session";
import { DEMO, signedInSim, type PageSim } from "../../test/renderPage";
import { PageBoundary } from "./console/PageBoundary";
import { ConfirmDialog } from "./furniture";
import { adminTexts, renderConsole } from "./testing";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(() => vi.unstubAllGlobals());

/** Answers `status` for GET requests whose path ends with `suffix`; everything else reaches the simulator. */
function failGet(suffix: string, status = 500) {
  const inner = globalThis.fetch;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (req.method === "GET" && new URL(req.url).pathname.endsWith(suffix)) {
      return new Response(JSON.stringify({ message: "boom" }), { status });
    }
    return inner(req);
  });
  return () => vi.stubGlobal("fetch", inner);
}

const card = (label: string) => screen.getByText(label).closest("button") as HTMLElement;

describe("administration console", () => {
  it("opens on the overview with the simulator's figures and follows a card to the members page", async () => {
    const user = userEvent.setup();
    await renderConsole();
    const rail = screen.getByRole("navigation", { name: "企业管理" });
    expect(
      within(rail)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toContain("角色");
    await waitFor(() => expect(within(card("未授权店铺")).getByText("3")).toBeTruthy());
    expect(within(card("待审批申请")).getByText("2")).toBeTruthy();
    expect(screen.getByText("3 个店铺无人被授权管理,可能造成业务真空")).toBeTruthy();
    await user.click(card("成员总数"));
    expect(await screen.findByRole("heading", { name: "成员管理" })).toBeTruthy();
    expect(await screen.findByText("lin.xiao@demo.example")).toBeTruthy();
  });

  it("shows a dash and no all-clear when a count could not be read", async () => {
    failGet("/enterprise-admin/shop-membership");
    await renderConsole("overview");
    await waitFor(() => expect(within(card("未授权店铺")).getByText("—")).toBeTruthy(), { timeout: 4000 });
    expect(within(card("未授权店铺")).getByText("读取失败,暂无法统计")).toBeTruthy();
    expect(screen.queryByText("全部店铺均已授权")).toBeNull();
    expect(screen.queryByText("暂无数据权限告警")).toBeNull();
    expect(screen.getByText("部分数据读取失败,告警可能不完整。")).toBeTruthy();
  });

  it("falls back to the first visible page, and opens a page every member sees", async () => {
    await signInAs("teamlead");
    const view = await renderConsole("roles");
    // teamlead reads the team but does not manage it: no roles page, the overview instead.
    expect(await screen.findByRole("heading", { name: "企业管理概览" })).toBeTruthy();
    expect(within(screen.getByRole("navigation", { name: "企业管理" })).queryByText("角色")).toBeNull();
    view.unmount();
    await renderConsole("notifications");
    expect(await screen.findByRole("heading", { name: "通知偏好" })).toBeTruthy();
  });

  it("shows every page's no-enterprise state and issues no request without an enterprise", async () => {
    const before = sim.requests.length;
    await renderConsole("overview", null);
    expect(await screen.findByText("请先在上方切换到一个企业,再查看其管理概览。")).toBeTruthy();
    expect(sim.requests.slice(before).filter((r) => r.includes("/enterprise"))).toEqual([]);
  });
});

describe("members page guards", () => {
  it("refuses to save extra scopes while their read failed", async () => {
    const user = userEvent.setup();
    failGet("/direct-scopes");
    await renderConsole("members");
    await user.click(await screen.findByRole("button", { name: "林晓 的更多操作" }));
    await user.click(await screen.findByRole("menuitem", { name: "附加权限" }));
    expect(await screen.findByText(/附加权限读取失败,暂不能保存/, undefined, { timeout: 4000 })).toBeTruthy();
    expect(screen.getByRole("button", { name: "保存" }).hasAttribute("disabled")).toBe(true);
    expect(sim.count("PUT", `/api/v1/enterprises/${"org_demo01"}/members/usr_admin01/direct-scopes`)).toBe(0);
  });

  it("disables role editing while the role list failed, and lets a team reader change nothing", async () => {
    const user = userEvent.setup();
    const restore = failGet("/enterprises/org_demo01/roles");
    const view = await renderConsole("members");
    await user.click(await screen.findByRole("button", { name: "林晓 的更多操作" }, { timeout: 4000 }));
    expect((await screen.findByRole("menuitem", { name: "编辑角色" })).getAttribute("aria-disabled")).toBe("true");
    expect(screen.getByRole("menuitem", { name: "附加权限" }).getAttribute("aria-disabled")).toBeNull();
    view.unmount();
    restore();

    await signInAs("teamlead");
    await renderConsole("members");
    await user.click(await screen.findByRole("button", { name: "许诺 的更多操作" }));
    for (const name of ["编辑角色", "附加权限", "分配部门", "移出企业"]) {
      expect((await screen.findByRole("menuitem", { name })).getAttribute("aria-disabled")).toBe("true");
    }
    expect(screen.getByRole("button", { name: "邀请成员" }).hasAttribute("disabled")).toBe(true);
  });
});

describe("render failures", () => {
  it("show the page's error in a panel and log it", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const Broken = () => {
      throw new Error("kaputt");
    };
    render(
      <PageBoundary title="页面渲染失败">
        <Broken />
      </PageBoundary>,
    );
    expect(screen.getByRole("alert").textContent).toBe("页面渲染失败kaputt");
    expect(logged.mock.calls.some((c) => c[0] === "[AdminConsole] page render failed")).toBe(true);
    logged.mockRestore();
  });
});

describe("texts", () => {
  it("renders an interpolated name as text, never as markup", async () => {
    const t = await adminTexts();
    const name = '<img src=x onerror="alert(1)">';
    render(
      <ConfirmDialog
        isOpen
        tone="danger"
        title="t"
        description={t("members.confirmRemove", { name })}
        confirmLabel="ok"
        cancelLabel="no"
        onConfirm={() => undefined}
        onCancel={() => undefined}
      />,
    );
    const dialog = await screen.findByRole("dialog");
    expect(dialog.querySelector("img")).toBeNull();
    expect(within(dialog).getByText(/<img src=x onerror="alert\(1\)">/)).toBeTruthy();
  });

  it("has the same keys in both languages", async () => {
    const zh = (await import("../../../public/locales/zh-CN/enterpriseAdmin.json")).default;
    const en = (await import("../../../public/locales/en-US/enterpriseAdmin.json")).default;
    const keys = (o: object, at = ""): string[] =>
      Object.entries(o).flatMap(([k, v]) => (typeof v === "object" ? keys(v as object, `${at}${k}.`) : [`${at}${k}`]));
    expect(keys(en).sort()).toEqual(keys(zh).sort());
    expect((await adminTexts("en-US"))("members.title")).toBe("Members");
  });
});

async function signInAs(username: string) {
  const set = await signIn({ ...DEMO, username });
  await commitSignIn(set, `${DEMO.companyName} · ${username}`);
}
