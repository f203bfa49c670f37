import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Campaign } from "@/api/campaigns";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import CampaignsPage from "./CampaignsPage";
import PlaybooksPage from "./PlaybooksPage";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

const table = () => screen.getByRole("grid", { name: "活动列表" });
const row = (name: string) => within(table()).getByRole("row", { name: new RegExp(name) });
const campaigns = () => sim.api<Campaign[]>("GET", "/quorin/campaigns");

describe("campaigns page", () => {
  it("creates a draft that needs approval, launches it and shows the refusal of approving one's own", async () => {
    const user = userEvent.setup();
    renderPage(<CampaignsPage />, "/campaigns");
    await screen.findByRole("row", { name: /春季扫码满减/ });
    const name = screen.getByRole("textbox", { name: "名称" });
    await user.clear(name);
    await user.type(name, "大奖测试");
    await user.click(screen.getByRole("switch", { name: "大奖/大预算(上线需审批)" }));
    await user.click(screen.getByRole("button", { name: "创建草稿" }));
    await screen.findByText("草稿已创建");
    const made = (await campaigns()).find((c) => c.name === "大奖测试")!;
    expect(made).toMatchObject({ status: "draft", needsApproval: true, type: "coupon" });
    expect(made.rules).toBeUndefined();

    await user.click(await screen.findByRole("button", { name: "上线「大奖测试」" }));
    await screen.findByText("已提交审批,待审批后上线");
    await user.click(await screen.findByRole("button", { name: "审批通过「大奖测试」" }));
    expect(await screen.findByText(/不能审批自己创建或提交的活动/)).toBeInTheDocument();
    expect((await campaigns()).find((c) => c.id === made.id)?.status).toBe("pending_approval");
  });

  it("checks a percent above 100 and the date order before sending anything", async () => {
    const user = userEvent.setup();
    renderPage(<CampaignsPage />, "/campaigns");
    await screen.findByRole("row", { name: /春季扫码满减/ });
    await user.click(screen.getByRole("button", { name: /优惠方式/ }));
    await user.click(await screen.findByRole("option", { name: "折扣(按百分比)" }));
    const amount = screen.getByRole("spinbutton", { name: "折扣力度(%)" });
    await user.clear(amount);
    await user.type(amount, "150");
    const before = sim.count("POST", "/api/v1/quorin/campaigns");
    await user.click(screen.getByRole("button", { name: "创建草稿" }));
    expect(await screen.findByText("折扣力度不能超过 100%")).toBeInTheDocument();
    await user.clear(amount);
    await user.type(amount, "20");
    await user.type(screen.getByLabelText("开始日期"), "2026-05-02");
    await user.type(screen.getByLabelText("结束日期"), "2026-05-01");
    await user.click(screen.getByRole("button", { name: "创建草稿" }));
    expect(await screen.findByText("开始日期不能晚于结束日期")).toBeInTheDocument();
    expect(sim.count("POST", "/api/v1/quorin/campaigns")).toBe(before);
  });

  it("edits a paused campaign's type with a matching reward, and copies without rules", async () => {
    const user = userEvent.setup();
    renderPage(<CampaignsPage />, "/campaigns");
    const paused = await screen.findByRole("row", { name: /老客复购返现/ });
    await user.click(within(paused).getByRole("button", { name: "行操作" }));
    await user.click(await screen.findByRole("menuitem", { name: "编辑" }));
    const drawer = await screen.findByRole("dialog");
    await user.click(within(drawer).getByRole("button", { name: /类型/ }));
    // The drawer's modal hides the select's popover from the accessibility tree in jsdom.
    const gift = await screen.findAllByRole("option", { name: "赠品", hidden: true });
    await user.click(gift.find((o) => o.closest("[role=listbox]"))!);
    await user.type(within(drawer).getByRole("textbox", { name: "赠品名称" }), "保温杯");
    await user.click(within(drawer).getByRole("button", { name: "保存" }));
    await screen.findByText("活动已更新");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const edited = (await campaigns()).find((c) => c.name === "老客复购返现")!;
    expect(edited).toMatchObject({ type: "gift", reward: { kind: "gift", name: "保温杯" } });
    // The stored rules came back through the editor unchanged.
    expect(edited.rules?.frequency).toEqual({ perPerson: 3 });

    await user.click(within(row("老客复购返现")).getByRole("button", { name: "行操作" }));
    await user.click(await screen.findByRole("menuitem", { name: "复制为草稿" }));
    await screen.findByText("已复制为草稿");
    const copy = (await campaigns()).find((c) => c.name === "老客复购返现(副本)")!;
    expect(copy).toMatchObject({ status: "draft", type: "gift" });
    expect(copy.rules).toBeUndefined();
  });
});

describe("playbook page", () => {
  it("creates a draft from a playbook and offers the way to the campaigns", async () => {
    const user = userEvent.setup();
    renderPage(<PlaybooksPage />, "/playbooks");
    await screen.findByRole("tab", { name: "全部(5)" });
    await user.click(screen.getByRole("tab", { name: "未分类(1)" }));
    expect(screen.getAllByRole("button", { name: "用此玩法建活动" })).toHaveLength(1);
    await user.click(screen.getByRole("tab", { name: "全部(5)" }));
    const card = screen.getByRole("heading", { name: "扫码领满减券" }).closest("section")!;
    await user.click(within(card as HTMLElement).getByRole("button", { name: "用此玩法建活动" }));
    const dialog = await screen.findByRole("dialog");
    const create = within(dialog).getByRole("button", { name: "创建活动" });
    expect(create).toBeDisabled();
    await user.type(within(dialog).getByRole("spinbutton", { name: "减免金额 *" }), "12");
    await user.type(within(dialog).getByRole("textbox", { name: "投放国家" }), "us, gb");
    await user.click(create);
    await screen.findByText("已建活动草稿");
    const made = (await campaigns()).find((c) => c.name === "扫码领 12 元券")!;
    expect(made.rules).toEqual({ region: { allow: ["US", "GB"] } });
    expect(screen.getByText(`活动 ${made.id} 已创建为草稿,去活动管理可调整规则并上线。`)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "去管理/上线" })).toBeInTheDocument();
  });

  it("keeps the dialog open with the platform's refusal when a creation fails", async () => {
    const user = userEvent.setup();
    renderPage(<PlaybooksPage />, "/playbooks");
    const card = (await screen.findByRole("heading", { name: "扫码抽奖" })).closest("section")!;
    await user.click(within(card as HTMLElement).getByRole("button", { name: "用此玩法建活动" }));
    const dialog = await screen.findByRole("dialog");
    await user.type(within(dialog).getByRole("spinbutton", { name: "中奖率(0~1) *" }), "0.2");
    // Only commas: not blank as typed, but no prize once split.
    await user.type(within(dialog).getByRole("textbox", { name: "奖品 *" }), " , ");
    await user.click(within(dialog).getByRole("button", { name: "创建活动" }));
    expect(await within(dialog).findByText(/缺少参数「奖品」/)).toBeInTheDocument();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.queryByText("已建活动草稿")).toBeNull();
  });
});
