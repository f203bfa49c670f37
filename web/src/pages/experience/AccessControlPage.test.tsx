import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import type { BlocklistEntry, PolicyAnswer } from "@contract/access-control.ts";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import AccessControlPage from "./AccessControlPage";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});

const policy = () => sim.api<PolicyAnswer>("GET", "/quorin/access-control/policy");

describe("access gate page", () => {
  it("applies the strict template, saves it as custom, and judges a visitor from a blocked range by the saved policy", async () => {
    const user = userEvent.setup();
    renderPage(<AccessControlPage />);
    expect(await screen.findByText("已启用")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "严格" }));
    expect(await screen.findByText("已套用「严格」模板,记得保存。")).toBeTruthy();
    // Nothing is saved until asked.
    expect((await policy()).policy.template).toBe("relaxed");
    const ip = screen.getByRole("region", { name: "可疑 IP" });
    expect(within(ip).getByText("16509")).toBeTruthy();

    // The visit limit: 0 or blank stores 1.
    const visits = screen.getByLabelText("最多访问次数");
    fireEvent.change(visits, { target: { value: "0" } });
    expect(visits).toHaveValue(1);
    fireEvent.change(visits, { target: { value: "" } });
    expect(visits).toHaveValue(1);

    await user.click(screen.getByRole("button", { name: "保存并发布门禁" }));
    expect(
      await screen.findByText("门禁策略已保存并发布到解析面(gate 投影已更新)。挂了门禁的码即刻生效。"),
    ).toBeTruthy();
    const saved = await policy();
    expect(saved.policy.template).toBe("custom");
    expect(saved.policy.strategies.visitLimits.maxVisits).toBe(1);
    expect(screen.getByText(saved.rulesetId!)).toBeTruthy();

    await user.type(screen.getByLabelText("IP"), "203.0.113.9");
    await user.click(screen.getByRole("button", { name: "模拟判定" }));
    const verdict = await screen.findByRole("region", { name: "判定结果" });
    expect(within(verdict).getByText("拒绝")).toBeTruthy();
    expect(within(verdict).getByText("命中 gate.ip.blocklist")).toBeTruthy();
    expect(within(verdict).getByText("原因:IP 命中黑名单")).toBeTruthy();
    expect(within(verdict).getByText("net.blocklisted=true")).toBeTruthy();
    expect(within(verdict).queryByText("兜底放行")).toBeNull();
  });

  it("a cloak address off the allowlist is refused with the platform's message", async () => {
    const user = userEvent.setup();
    renderPage(<AccessControlPage />);
    await screen.findByText("已启用");
    await user.click(screen.getByLabelText("被拒后去向", { selector: "button" }));
    await user.click(await screen.findByRole("option", { name: "斗篷跳转到安全页(推荐防封)" }));
    await user.type(screen.getByLabelText("跳转目标 URL"), "https://evil.example/safe");
    await user.click(screen.getByRole("button", { name: "保存并发布门禁" }));
    expect(await screen.findByText(/跳转地址 https:\/\/evil.example\/safe 不在企业目的地白名单内/)).toBeTruthy();
    expect((await policy()).policy.denyAction.mode).toBe("block");
  });

  it("blocklist: checks the range, adds and removes own rows; baseline rows cannot be removed", async () => {
    const user = userEvent.setup();
    renderPage(<AccessControlPage />);
    const table = await screen.findByRole("grid", { name: "IP 黑名单" });
    await waitFor(() => expect(within(table).getAllByRole("row").length).toBeGreaterThan(2));
    const count = async () => (await sim.api<{ count: number }>("GET", "/quorin/access-control/blocklist/stats")).count;
    const n = await count();
    expect(screen.getByText(`${n} 条`)).toBeTruthy();
    const baseline = within(table).getByText("185.220.100.0 – 185.220.103.255").closest("tr")!;
    expect(within(baseline).getByText("平台基线")).toBeTruthy();
    expect(within(baseline).queryByRole("button")).toBeNull();

    const range = screen.getByLabelText("区间");
    await user.type(range, "10.0.0.0/33");
    expect(screen.getByText("格式非法(CIDR 或单 IP)")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "加入黑名单" }));
    expect(screen.getByText("IP 区间格式非法(支持 CIDR「10.0.0.0/8」或单 IP「1.2.3.4」)。")).toBeTruthy();
    await user.clear(range);
    await user.type(range, "198.51.100.0/24");
    await user.type(screen.getByLabelText("标注"), "测试段");
    await user.click(screen.getByRole("button", { name: "加入黑名单" }));
    expect(await screen.findByText("已加入黑名单。")).toBeTruthy();
    expect(range).toHaveValue("");
    expect(await screen.findByText(`${n + 1} 条`)).toBeTruthy();
    const own = (await within(table).findByText("198.51.100.0 – 198.51.100.255")).closest("tr")!;
    expect(within(own).getByText("本企业")).toBeTruthy();

    await user.click(within(own).getByRole("button", { name: "移除 198.51.100.0 – 198.51.100.255" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("198.51.100.0 – 198.51.100.255（测试段）")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "移除" }));
    expect(await screen.findByText("已移除。")).toBeTruthy();
    const rows = await sim.api<BlocklistEntry[]>("GET", "/quorin/access-control/blocklist?limit=500");
    expect(rows.some((e) => e.label === "测试段")).toBe(false);
  });
});
