// The access pages against the in-process simulator: a grant save on a
// platform without per-module tiers never widens access silently, and a
// department's delete guard and parent choices keep the tree sound.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signedInSim, type PageSim } from "../../test/renderPage";
import { renderConsole } from "./testing";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(() => vi.unstubAllGlobals());

/** A platform that refuses any grant body naming per-module tiers; counts the grant writes. */
function withoutModuleTiers() {
  const inner = globalThis.fetch;
  const bodies: unknown[] = [];
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const req = new Request(input, init);
    if (req.method === "POST" && new URL(req.url).pathname.endsWith("/sub-admins")) {
      const body = (await req.clone().json()) as Record<string, unknown>;
      bodies.push(body);
      if ("moduleDataScopes" in body) {
        return new Response(JSON.stringify({ message: "unknown property moduleDataScopes" }), { status: 400 });
      }
    }
    return inner(req);
  });
  return bodies;
}

async function fillGrant(globalTier: string, overrideTier: string) {
  const user = userEvent.setup();
  await renderConsole("sub-admins");
  // The grants have loaded once the count line shows the seeded one.
  await screen.findByText("1 / 1 条授权", {}, { timeout: 4000 });
  await user.click(screen.getAllByRole("button", { name: "新建授权" })[0]!);
  const drawer = await screen.findByRole("dialog", {}, { timeout: 4000 });
  expect(within(drawer).getByText("新建子管理员授权")).toBeTruthy();
  await user.selectOptions(
    within(drawer).getByLabelText("选择一名成员"),
    within(drawer).getByRole("option", { name: /钱程/ }),
  );
  await user.click(within(drawer).getByRole("button", { name: /^quorin/ }));
  await user.click(within(drawer).getByRole("checkbox", { name: /quorin:code:\*/ }));
  await user.selectOptions(within(drawer).getByLabelText("全局数据范围"), globalTier);
  await user.click(within(drawer).getByRole("button", { name: "单独设定 · quorin:code:*" }));
  const tiers = within(drawer).getByRole("group", { name: "quorin:code:* · 数据档" });
  await user.click(within(tiers).getByRole("button", { name: new RegExp(`^${overrideTier} · `) }));
  await user.click(within(drawer).getByRole("button", { name: "创建授权" }));
  return drawer;
}

describe("sub-administrator grants on a platform without per-module tiers", () => {
  it("refuses the retry that would widen a narrower override, naming the module", async () => {
    const bodies = withoutModuleTiers();
    const drawer = await fillGrant("1", "5");
    expect(await within(drawer).findByText(/会放宽以下模块的数据范围:quorin \(quorin:code:\*\)/)).toBeTruthy();
    // One attempt, with the overrides; no second body without them.
    expect(bodies).toHaveLength(1);
    const grants = await sim.api<Array<{ userId: string; revokedAt?: string }>>("GET", "/sub-admins");
    expect(grants.some((g) => g.userId === "usr_lapsed01" && !g.revokedAt)).toBe(false);
  });

  it("retries without an override that is broader than the global tier, and says it was ignored", async () => {
    const bodies = withoutModuleTiers();
    const drawer = await fillGrant("4", "2");
    expect(await within(drawer).findByText("已保存,但按模块数据范围暂未生效")).toBeTruthy();
    expect(bodies).toHaveLength(2);
    expect(bodies[1]).not.toHaveProperty("moduleDataScopes");
    await waitFor(async () => {
      const grants = await sim.api<Array<{ userId: string; dataScope: number }>>("GET", "/sub-admins");
      expect(grants.find((g) => g.userId === "usr_lapsed01")?.dataScope).toBe(4);
    });
  });
});

describe("departments", () => {
  it("blocks deleting a department with children and never offers its subtree as parent", async () => {
    const user = userEvent.setup();
    await renderConsole("departments");
    const tree = await screen.findByRole("list", { name: "组织架构" });
    await user.click(within(tree).getByText("总部"));
    await user.click(await screen.findByRole("button", { name: "删除" }));
    const del = await screen.findByRole("dialog", { name: "删除" });
    expect(within(del).getByText("该部门下还有子部门,请先移走或删除后再删除本部门。")).toBeTruthy();
    expect(within(del).getByRole("button", { name: "确认删除" }).hasAttribute("disabled")).toBe(true);
    await user.click(within(del).getByRole("button", { name: "取消" }));
    await user.click(screen.getByRole("button", { name: "编辑" }));
    const edit = await screen.findByRole("dialog", { name: "编辑部门" });
    const options = within(within(edit).getByLabelText("上级部门"))
      .getAllByRole("option")
      .map((o) => o.textContent?.trim());
    expect(options).toEqual(["顶级(无上级)", "华东大区", "华东仓储"]);
  });
});
