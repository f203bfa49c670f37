import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import type { Ruleset } from "@contract/routing.ts";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import RoutingPage from "./RoutingPage";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});

const sets = () => sim.api<Ruleset[]>("GET", "/quorin/routing");
type User = ReturnType<typeof userEvent.setup>;

async function pick(user: User, label: string | RegExp, option: string | RegExp, within_: HTMLElement = document.body) {
  const [trigger] = within(within_).getAllByLabelText(label, { selector: "button" });
  await user.click(trigger!);
  await user.click(await screen.findByRole("option", { name: option }));
}

describe("routing page", () => {
  it("builds a rule set, saves it as a draft, simulates visitors top to bottom and publishes it", async () => {
    const user = userEvent.setup();
    renderPage(<RoutingPage />);
    const rule = await screen.findByRole("region", { name: "第 1 条规则" });
    expect(within(rule).getByText("无条件 = 全部命中(catch-all),请确认这是想要的。")).toBeTruthy();
    await user.type(within(rule).getByLabelText("规则名称"), "日语访客跳日文站");
    await user.click(within(rule).getByRole("button", { name: "添加条件" }));
    await pick(user, "维度", "浏览器语言", rule);
    await pick(user, "取值", "日语", rule);
    await pick(user, "执行动作", "跳转外链", rule);
    await user.type(within(rule).getByLabelText("跳转地址"), "https://shop.brand.example/ja");
    const fallback = screen.getByRole("region", { name: "兜底动作" });
    await pick(user, "落地体验", "春季新品落地页", fallback);

    await user.click(screen.getByRole("button", { name: "保存为草稿" }));
    expect(await screen.findByText("已保存草稿「美国新客分流」。")).toBeTruthy();
    const saved = (await sets()).find((r) => r.name === "美国新客分流" && r.version === 1)!;
    expect(saved.rules[0]).toMatchObject({
      desc: "日语访客跳日文站",
      conditions: [{ dim: "lang", op: "eq", value: "ja" }],
      outcome: { kind: "redirect", url: "https://shop.brand.example/ja" },
    });

    // The saved set is chosen: two visitors, one per branch.
    const card = await screen.findByRole("region", { name: "规则集「美国新客分流」" });
    await user.click(within(card).getByRole("button", { name: "添加样本访客" }));
    const second = within(card).getAllByTestId("sample")[1]!;
    await pick(user, "维度", "浏览器语言", second);
    await pick(user, "样本取值", "日语", second);
    await user.click(within(card).getByRole("button", { name: "模拟分流" }));
    const table = await within(card).findByRole("grid", { name: "模拟结果" });
    await waitFor(() => expect(within(table).getAllByRole("row")).toHaveLength(3));
    const [, first, other] = within(table).getAllByRole("row");
    expect(within(first!).getByText("兜底")).toBeTruthy();
    expect(within(first!).getByText(/^展示落地体验 · exp_/)).toBeTruthy();
    expect(within(other!).getByText(saved.rules[0]!.id)).toBeTruthy();
    expect(within(other!).getByText("跳转外链 · https://shop.brand.example/ja")).toBeTruthy();

    await user.click(within(card).getByRole("button", { name: "发布上线" }));
    const dialog = await screen.findByRole("dialog");
    expect(
      within(dialog).getByText(/用途:扫码分流 · 规则数:1 条 · 兜底:展示落地体验 · exp_\w+ · 当前 v1/),
    ).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "确认发布上线" }));
    expect(await screen.findByText("规则集「美国新客分流」已发布上线。")).toBeTruthy();
    expect((await sets()).find((r) => r.id === saved.id)!.status).toBe("published");
  });

  it("refuses to save with every validation message in order, and shows the platform's allowlist refusal", async () => {
    const user = userEvent.setup();
    renderPage(<RoutingPage />);
    await screen.findByRole("region", { name: "第 1 条规则" });
    const before = (await sets()).length;
    // Switching the purpose leaves the experience outcomes outside its kinds.
    await pick(user, "用途", "兑换策略");
    await user.click(screen.getByRole("button", { name: "保存为草稿" }));
    expect(
      await screen.findByText(
        "请先修正:default:outcome.kind=experience 不属于 purpose=redemption 的允许子集;rules[0]:outcome.kind=experience 不属于 purpose=redemption 的允许子集",
      ),
    ).toBeTruthy();
    await pick(user, "用途", "扫码分流");
    const rule = screen.getByRole("region", { name: "第 1 条规则" });
    await user.click(within(rule).getByRole("button", { name: "添加条件" }));
    await pick(user, "维度", "累计访问次数", rule);
    await user.click(screen.getByRole("button", { name: "保存为草稿" }));
    expect(
      await screen.findByText(
        "请先修正:default:outcome.ref 必填(展示落地体验);rules[0].conditions[0]:eq 需要数值;rules[0]:outcome.ref 必填(展示落地体验)",
      ),
    ).toBeTruthy();
    expect((await sets()).length).toBe(before);

    await user.click(within(rule).getByRole("button", { name: "删除条件" }));
    await pick(user, "执行动作", "跳转外链", rule);
    await user.type(within(rule).getByLabelText("跳转地址"), "https://evil.example/phish");
    await pick(user, "落地体验", "春季新品落地页", screen.getByRole("region", { name: "兜底动作" }));
    await user.click(screen.getByRole("button", { name: "保存为草稿" }));
    expect(
      await screen.findByText(/跳转地址 https:\/\/evil.example\/phish 不在企业目的地白名单内,请先在白名单中添加该域名/),
    ).toBeTruthy();
    expect((await sets()).length).toBe(before);
  });

  it("edits a set in place; the gate's set is listed read-only", async () => {
    const user = userEvent.setup();
    renderPage(<RoutingPage />);
    const list = await screen.findByRole("radiogroup", { name: "规则集" });
    await user.click(await within(list).findByRole("radio", { name: /准入门禁/ }));
    const gate = screen.getByRole("region", { name: "规则集「准入门禁」" });
    for (const name of ["编辑", "发布上线", "归档"]) expect(within(gate).getByRole("button", { name })).toBeDisabled();

    await user.click(within(list).getByRole("radio", { name: /积分兑换风控/ }));
    const set = screen.getByRole("region", { name: "规则集「积分兑换风控」" });
    await user.click(within(set).getByRole("button", { name: "编辑" }));
    expect(screen.getByRole("status")).toHaveTextContent("正在原地编辑「积分兑换风控」;保存将更新该规则集本身。");
    expect(screen.getByLabelText("规则名称")).toHaveValue("高风险 → 拒绝兑换");
    await user.click(screen.getByRole("button", { name: "保存修改" }));
    expect(await screen.findByText("已更新规则集「积分兑换风控」。")).toBeTruthy();
    expect((await sets()).find((r) => r.name === "积分兑换风控")!.version).toBe(2);

    await user.click(
      within(screen.getByRole("region", { name: "规则集「积分兑换风控」" })).getByRole("button", { name: "归档" }),
    );
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "确认归档下线" }));
    expect(await screen.findByText("规则集「积分兑换风控」已归档下线。")).toBeTruthy();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
