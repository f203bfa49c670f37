import "../../kit/testing/domPolyfills";
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { CatalogItem, GiftCard, RoundTripCode } from "@/api/loyalty";
import type { Commission, Promoter } from "@/api/promoters";
import { answerWith } from "../../test/answerWith";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import LoyaltyPage from "./LoyaltyPage";
import PromotersPage from "./PromotersPage";
import RoundTripPage from "./RoundTripPage";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

type User = ReturnType<typeof userEvent.setup>;

async function rowAction(user: User, table: string, rowText: string | RegExp, action: string) {
  const grid = await screen.findByRole("grid", { name: table });
  const row = (await within(grid).findAllByRole("row")).find((r) =>
    typeof rowText === "string" ? r.textContent?.includes(rowText) : rowText.test(r.textContent ?? ""),
  );
  if (!row) throw new Error(`no row ${rowText} in ${table}`);
  await user.click(within(row).getByRole("button", { name: "行操作" }));
  return screen.findByRole("menuitem", { name: action });
}

describe("repurchase codes page", () => {
  it("issues 15% without expiry, refuses a percentage over 100, voids an issued code", async () => {
    const user = userEvent.setup();
    renderPage(<RoundTripPage />, "/round-trip");
    await screen.findByRole("grid", { name: "折扣码" });
    const amount = screen.getByLabelText("折扣力度");
    const issue = screen.getByRole("button", { name: "签发并推店" });

    await user.clear(amount);
    await user.type(amount, "101");
    expect(screen.getByText("百分比折扣不能超过 100%")).toBeInTheDocument();
    expect(issue).toBeDisabled();
    await user.clear(amount);
    expect(issue).toBeDisabled();
    await user.type(amount, "15");
    expect(screen.getByText("将签发面额:")).toHaveTextContent("将签发面额:15%");
    await user.clear(screen.getByLabelText("有效天数"));
    await user.type(screen.getByLabelText("有效天数"), "0");
    await user.click(issue);

    const done = await screen.findByText(/^已签发 RT-[A-Z0-9]+\(已推店\)$/);
    const code = /RT-[A-Z0-9]+/.exec(done.textContent ?? "")![0];
    const stored = (await sim.api<RoundTripCode[]>("GET", "/quorin/round-trip")).find((c) => c.code === code)!;
    expect(stored).toMatchObject({ value: "15%", status: "issued" });
    expect(stored.expiresAt).toBeUndefined();

    await user.click(await rowAction(user, "折扣码", code, "作废"));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent(`作废后该折扣码不可再被核销。确认作废 ${code}?`);
    await user.click(within(dialog).getByRole("button", { name: "作废" }));
    expect(await screen.findByText(`已作废 ${code}`)).toBeInTheDocument();
    // The void is the latest action: the issue's message is gone.
    expect(screen.queryByText(/^已签发 /)).toBeNull();
    await waitFor(async () =>
      expect((await sim.api<RoundTripCode[]>("GET", "/quorin/round-trip")).find((c) => c.code === code)?.status).toBe(
        "void",
      ),
    );
    // Only issued codes can be voided.
    expect(await rowAction(user, "折扣码", code, "作废")).toHaveAttribute("aria-disabled", "true");
  });

  it("shows 0% for an empty list and a failed list as a failure with 重试", async () => {
    const user = userEvent.setup();
    const wrong = answerWith("GET", "/quorin/round-trip", { codes: [] });
    renderPage(<RoundTripPage />, "/round-trip");
    expect(await screen.findByText(/平台答复格式不符/)).toBeInTheDocument();
    expect(screen.queryByText("0%")).toBeNull();
    wrong.restore();
    const empty = answerWith("GET", "/quorin/round-trip", []);
    await user.click(screen.getByRole("button", { name: "重试" }));
    expect(await screen.findByText("0%")).toBeInTheDocument();
    expect(screen.getByText("暂无折扣码")).toBeInTheDocument();
    expect(screen.getByText("暂无核销记录")).toBeInTheDocument();
    empty.restore();
  });
});

describe("loyalty page", () => {
  it("switches an earn action off with its message", async () => {
    const user = userEvent.setup();
    renderPage(<LoyaltyPage />, "/loyalty");
    await screen.findByRole("grid", { name: "赚分动作" });
    const toggle = await screen.findByLabelText("scan 启用");
    await user.click(toggle);
    expect(await screen.findByText("已停用动作 scan")).toBeInTheDocument();
    await waitFor(async () =>
      expect(
        (await sim.api<Array<{ action: string; enabled: boolean }>>("GET", "/quorin/loyalty/earn-actions")).find(
          (a) => a.action === "scan",
        )?.enabled,
      ).toBe(false),
    );
  });

  it("keeps the edit dialog open with its input and the failure when a save is refused", async () => {
    const user = userEvent.setup();
    const [item] = await sim.api<CatalogItem[]>("GET", "/quorin/loyalty/catalog");
    renderPage(<LoyaltyPage />, "/loyalty");
    await user.click(await screen.findByRole("tab", { name: "兑换商城" }));
    await user.click(await rowAction(user, "兑换商城标的", item!.name, "改价 / 改名"));
    const dialog = await screen.findByRole("dialog");
    const name = within(dialog).getByLabelText("名称");
    await user.clear(name);
    await user.type(name, "改过的名字");
    // Someone else deletes the item just before the save arrives.
    sim.before("PUT", `/api/v1/quorin/loyalty/catalog/${item!.id}`, async () => {
      await sim.api("DELETE", `/quorin/loyalty/catalog/${item!.id}`);
    });
    await user.click(within(dialog).getByRole("button", { name: "保存" }));
    expect(await within(dialog).findByText(/兑换标的不存在/)).toBeInTheDocument();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(within(dialog).getByLabelText("名称")).toHaveValue("改过的名字");
  });

  it("gift cards: a batch of 3 adds three masked rows, the codes only in the one-time dialog, never in a cache", async () => {
    const user = userEvent.setup();
    const { client } = renderPage(<LoyaltyPage />, "/loyalty");
    await user.click(await screen.findByRole("tab", { name: "礼品卡" }));
    const count = screen.getByLabelText("批量数量");
    await user.clear(count);
    await user.type(count, "3");
    await user.click(screen.getByRole("button", { name: "批量发卡" }));

    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("本批卡号(可复制)");
    const codes = (dialog.textContent ?? "").match(/GC-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}/g) ?? [];
    expect(new Set(codes).size).toBe(3);
    await user.click(within(dialog).getByRole("button", { name: "我已复制并保存" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByText("已发 3 张")).toBeInTheDocument();

    const grid = screen.getByRole("grid", { name: "礼品卡记录" });
    const rows = within(grid).getAllByRole("row").slice(1);
    expect(rows).toHaveLength(3);
    for (const [i, row] of rows.entries()) {
      expect(row).toHaveTextContent(`••-••••-••••-${codes[i]!.slice(-4)}`);
      expect(row).toHaveTextContent("active");
      expect(row).toHaveTextContent("批量");
    }
    // No code anywhere but the page's own state: not in the markup, not in either cache.
    const caches = JSON.stringify([
      client
        .getQueryCache()
        .getAll()
        .map((q) => [q.queryKey, q.state.data]),
      client
        .getMutationCache()
        .getAll()
        .map((m) => [m.state.variables, m.state.data]),
    ]);
    for (const code of codes) {
      expect(document.body.innerHTML).not.toContain(code);
      expect(caches).not.toContain(code);
    }
  });

  it("gift cards: a look-up twice keeps one row at the top; deliver; a void without status marks the row void", async () => {
    const user = userEvent.setup();
    const card = await sim.api<GiftCard>("POST", "/quorin/gift-card/issue", { balance: 777 });
    renderPage(<LoyaltyPage />, "/loyalty");
    await user.click(await screen.findByRole("tab", { name: "礼品卡" }));
    const masked = `••-••••-••••-${card.code.slice(-4)}`;
    for (let i = 0; i < 2; i++) {
      await user.type(screen.getByLabelText("按卡号查"), card.code);
      await user.click(screen.getByRole("button", { name: "查询" }));
      await waitFor(() => expect(screen.getByLabelText("按卡号查")).toHaveValue(""));
    }
    const grid = screen.getByRole("grid", { name: "礼品卡记录" });
    expect(within(grid).getAllByRole("row").slice(1)).toHaveLength(1);
    expect(within(grid).getByText(masked)).toBeInTheDocument();
    expect(within(grid).getByText("777 分")).toBeInTheDocument();

    await user.click(await rowAction(user, "礼品卡记录", masked, "送达"));
    expect(await screen.findByText(`已送达 ${masked}`)).toBeInTheDocument();

    const bare = answerWith("POST", `/quorin/gift-card/${card.code}/void`, {});
    await user.click(await rowAction(user, "礼品卡记录", masked, "作废"));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent(`确认作废 ${masked}?`);
    await user.click(within(dialog).getByRole("button", { name: "作废" }));
    expect(await screen.findByText(`已作废 ${masked}`)).toBeInTheDocument();
    expect(within(grid).getByText("void")).toBeInTheDocument();
    bare.restore();
  });
});

describe("promoters page", () => {
  it("offers only 支付 for an approved commission; a refused settlement shows the platform's text", async () => {
    const user = userEvent.setup();
    const list = await sim.api<Commission[]>("GET", "/quorin/promoters/commissions/list");
    const approved = list.find((x) => x.status === "approved") ?? list[0]!;
    renderPage(<PromotersPage />, "/promoters");
    await screen.findByRole("grid", { name: "佣金结算" });
    expect(await rowAction(user, "佣金结算", approved.orderRef, "核准")).toHaveAttribute("aria-disabled", "true");
    expect(screen.getByRole("menuitem", { name: "驳回" })).toHaveAttribute("aria-disabled", "true");
    expect(screen.getByRole("menuitem", { name: "支付" })).not.toHaveAttribute("aria-disabled", "true");
    // Someone pays it first: the page's 支付 is refused by the platform.
    sim.before("POST", `/api/v1/quorin/promoters/commissions/${approved.id}/status`, async () => {
      await sim.api("POST", `/quorin/promoters/commissions/${approved.id}/status`, { status: "paid" });
    });
    await user.click(screen.getByRole("menuitem", { name: "支付" }));
    expect(await screen.findByText(/不能改为「已支付」/)).toBeInTheDocument();
  });

  it("deleting the chosen promoter empties the summary card", async () => {
    const user = userEvent.setup();
    const p = await sim.api<Promoter>("POST", "/quorin/promoters", { name: "待删导购" });
    renderPage(<PromotersPage />, "/promoters");
    await user.click(await screen.findByRole("option", { name: /待删导购/ }));
    expect(await screen.findByText("待删导购 · 带单与佣金汇总")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "发专属码" }));
    expect(await screen.findByText(/^PM-/)).toBeInTheDocument();

    const option = screen.getByRole("option", { name: /待删导购/ });
    await user.click(within(option).getByRole("button", { name: "导购操作" }));
    await user.click(await screen.findByRole("menuitem", { name: "删除" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("导购 待删导购 将被删除,其历史带单与佣金记录仍保留。此操作不可撤销。");
    await user.click(within(dialog).getByRole("button", { name: "删除" }));
    expect(await screen.findByText("已删除")).toBeInTheDocument();
    expect(await screen.findByText("选择左侧导购查看汇总")).toBeInTheDocument();
    expect(screen.queryByText(/^PM-/)).toBeNull();
    expect((await sim.api<Promoter[]>("GET", "/quorin/promoters")).some((x) => x.id === p.id)).toBe(false);
  });
});
