import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AudienceSegment } from "@/api/audienceSegments";
import type { Profile } from "@/api/profiles";
import type { Receipt } from "@/api/receipts";
import { renderPage, signedInSim, type PageSim } from "@/test/renderPage";
import ProfilesPage from "./ProfilesPage";
import ReceiptsPage from "./ReceiptsPage";
import SegmentsPage from "./SegmentsPage";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

/** The page banner shows `text`. */
const bannerSays = (text: string | RegExp) =>
  waitFor(() =>
    expect(
      screen
        .getAllByRole("alert")
        .some((a) => (typeof text === "string" ? a.textContent === text : text.test(a.textContent ?? ""))),
    ).toBe(true),
  );

describe("segments page", () => {
  it("creates a segment from the rule editor, materialises it and shows its member count", async () => {
    const user = userEvent.setup();
    renderPage(<SegmentsPage />, "/segments");
    await screen.findByRole("list", { name: "分群" });
    await user.type(screen.getByRole("textbox", { name: "分群名" }), "测试分群");
    await user.click(screen.getByRole("button", { name: "添加 R5 到任一标签" }));
    await user.type(screen.getByRole("textbox", { name: "排除标签(NOT)" }), "at_risk,");
    await user.click(screen.getByRole("button", { name: "加条件" }));
    await user.type(screen.getByRole("textbox", { name: "条件 1 字段" }), "lastBasket.itemCount");
    await user.type(screen.getByRole("textbox", { name: "条件 1 值" }), "2");
    expect(screen.getByText("预览:任一含[R5] · 排除[at_risk] · lastBasket.itemCount=2")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "创建分群" }));
    await screen.findByText("分群已创建,点「物化」算命中数。");
    expect((screen.getByRole("textbox", { name: "分群名" }) as HTMLInputElement).value).toBe("");
    const item = await screen.findByRole("listitem", { name: "测试分群" });
    expect(within(item).getByText("未物化")).toBeInTheDocument();
    const stored = (await sim.api<AudienceSegment[]>("GET", "/quorin/segments")).find((s) => s.name === "测试分群")!;
    expect(stored.rules).toEqual({
      tags: { any: ["R5"], none: ["at_risk"] },
      attrs: [{ path: "lastBasket.itemCount", op: "eq", value: 2 }],
    });
    await user.click(within(item).getByRole("button", { name: "物化(算命中数)" }));
    const { count } = await sim.api<{ count: number }>("POST", `/quorin/segments/${stored.id}/materialize`);
    expect(await screen.findByText(`已物化「测试分群」:命中 ${count} 人。`)).toBeInTheDocument();
    await waitFor(() => expect(within(item).getByText(`${count} 人`)).toBeInTheDocument());
  });
});

describe("receipts page", () => {
  it("rejects with a reason and approves another; a second decision shows the platform's refusal", async () => {
    const user = userEvent.setup();
    renderPage(<ReceiptsPage />, "/receipts");
    const queue = await screen.findByRole("grid", { name: "待复核队列" });
    await screen.findByText("待复核队列(12)");
    const rows = () => within(queue).getAllByRole("row").slice(1);
    expect(rows()).toHaveLength(8);
    const first = rows()[0]!;
    const id = first.textContent!.match(/rct_[0-9a-f]{12}/)![0];
    await user.click(within(first).getByRole("button", { name: "驳回" }));
    const dialog = await screen.findByRole("dialog");
    const confirm = within(dialog).getByRole("button", { name: "驳回" });
    expect(confirm).toBeDisabled();
    await user.type(within(dialog).getByLabelText("驳回原因"), "小票模糊");
    await user.click(confirm);
    await bannerSays("已驳回");
    await screen.findByText("待复核队列(11)");
    expect(await sim.api<Receipt>("GET", `/quorin/receipts/${id}`)).toMatchObject({
      status: "rejected",
      rejectReason: "小票模糊",
    });

    const next = rows()[0]!;
    const nextId = next.textContent!.match(/rct_[0-9a-f]{12}/)![0];
    // Someone else decides it meanwhile: the page shows the refusal and reads again.
    await sim.api("POST", `/quorin/receipts/${nextId}/review`, { decision: "approve" });
    await user.click(within(next).getByRole("button", { name: "通过" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "通过并发奖" }));
    await bannerSays(/该小票已裁决\(已通过\),不能重复裁决/);
    await screen.findByText("待复核队列(10)");

    const third = rows()[0]!;
    await user.click(within(third).getByRole("button", { name: "通过" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "通过并发奖" }));
    await bannerSays("已通过:补发奖励 + 广告回灌已触发");
    await screen.findByText("待复核队列(9)");
  });

  it("pages all receipts by asking for nine, and keeps the newest tab's answer", async () => {
    const user = userEvent.setup();
    const firstLoad = sim.hold("GET", "/api/v1/quorin/receipts");
    const { client } = renderPage(<ReceiptsPage />, "/receipts");
    await firstLoad.reached;
    await user.click(screen.getByRole("tab", { name: "已驳回" }));
    const grid = await screen.findByRole("grid", { name: "全部小票" });
    await waitFor(() => expect(within(grid).getAllByRole("row").length).toBe(5));
    firstLoad.release();
    await waitFor(() => expect(client.isFetching()).toBe(0));
    const shown = within(grid).getAllByRole("row").slice(1);
    expect(shown).toHaveLength(4);
    for (const r of shown) expect(r.textContent).toContain("已驳回");
    // 12 under review: 8 shown and a second page.
    await user.click(screen.getByRole("tab", { name: "待复核" }));
    await waitFor(() => expect(within(grid).getAllByRole("row").slice(1)).toHaveLength(8));
    const pager = within(screen.getAllByRole("navigation", { name: "分页" }).at(-1)!);
    await user.click(pager.getByRole("button", { name: "第 2 页" }));
    await waitFor(() => expect(within(grid).getAllByRole("row").slice(1)).toHaveLength(4));
  });
});

describe("profiles page", () => {
  it("searches keys with their names, opens a profile and tags it", async () => {
    const user = userEvent.setup();
    const profiles = await sim.api<Profile[]>("GET", "/quorin/profiles");
    renderPage(<ProfilesPage />, "/profiles");
    await screen.findByText(`主画像(${profiles.length})`);
    const search = screen.getByRole("textbox", { name: "搜身份键 / 标签 / ID" });
    await user.type(search, "no-such-person");
    expect(screen.getByText("没有匹配「no-such-person」的画像")).toBeInTheDocument();
    await user.clear(search);
    const wechat = profiles.find((p) => p.keys.wechat && !p.keys.email)!;
    await user.type(search, "WECHAT " + wechat.keys.wechat!.toUpperCase());
    const list = screen.getByRole("list", { name: "主画像" });
    expect(within(list).getAllByRole("button")).toHaveLength(1);
    await user.click(within(list).getByRole("button", { name: new RegExp(wechat.id) }));
    expect(
      await within(await screen.findByRole("tabpanel")).findByText(`wechat: ${wechat.keys.wechat}`),
    ).toBeInTheDocument();

    await user.click(screen.getByRole("tab", { name: "标签·RFM" }));
    await user.type(screen.getByRole("textbox", { name: "新标签" }), "  测试标签 ");
    await user.click(screen.getByRole("button", { name: "打标" }));
    await bannerSays("已打标。");
    expect(await within(screen.getByRole("tabpanel")).findByText("测试标签")).toBeInTheDocument();
    expect(await sim.api<string[]>("GET", `/quorin/segments/tags/${wechat.id}`)).toContain("测试标签");
  });

  it("splits a merged child off after confirming, checks data quality and adds an intent", async () => {
    const user = userEvent.setup();
    const profiles = await sim.api<Profile[]>("GET", "/quorin/profiles");
    const views = await Promise.all(
      profiles.map(async (p) => ({
        p,
        m: await sim.api<{ mergedIn: Array<{ id: string }> }>("GET", `/quorin/profiles/${p.id}/merges`),
      })),
    );
    const parent = views.find((v) => v.m.mergedIn.length > 0)!.p;
    const child = views.find((v) => v.p.id === parent.id)!.m.mergedIn[0]!.id;
    renderPage(<ProfilesPage />, "/profiles");
    await screen.findByText(`主画像(${profiles.length})`);
    await user.type(screen.getByRole("textbox", { name: "搜身份键 / 标签 / ID" }), parent.id);
    await user.click(within(screen.getByRole("list", { name: "主画像" })).getByRole("button"));

    await user.click(screen.getByRole("tab", { name: "归并轨" }));
    const panel = await screen.findByRole("tabpanel");
    await user.click(await within(panel).findByRole("button", { name: "拆分" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("从当前主画像拆出,恢复为独立主画像");
    await user.click(within(dialog).getByRole("button", { name: "确认拆分" }));
    await bannerSays("已拆分,子画像恢复为独立主画像。");
    await screen.findByText(`主画像(${profiles.length + 1})`);
    expect((await sim.api<Profile[]>("GET", "/quorin/profiles")).some((p) => p.id === child)).toBe(true);
    await waitFor(() => expect(within(screen.getByRole("tabpanel")).getByText(/^拆分 /)).toBeInTheDocument());

    await user.click(screen.getByRole("tab", { name: "数据质量" }));
    await user.click(screen.getByRole("button", { name: "验证数据质量" }));
    await bannerSays("数据质量已重新校验。");
    expect(await within(screen.getByRole("tabpanel")).findByText("满分 100 · 越高越可信")).toBeInTheDocument();

    await user.click(screen.getByRole("tab", { name: "弱意图" }));
    // The value is set as a change, not typed: on a loaded two-core machine typed keys have been
    // lost to a focus change after the tab switch, which is not what this journey checks.
    fireEvent.change(screen.getByRole("textbox", { name: "值(SKU/商品)" }), { target: { value: " TEA-GIFT-01 " } });
    await waitFor(() => expect(screen.getByRole("button", { name: "添加" })).toBeEnabled());
    await user.click(screen.getByRole("button", { name: "添加" }));
    await bannerSays("已添加弱意图。");
    expect(await within(screen.getByRole("tabpanel")).findAllByText("心愿单: TEA-GIFT-01")).not.toHaveLength(0);
  });
});
