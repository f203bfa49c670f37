import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import type { Experience } from "@contract/experiences.ts";
import { renderPage, signedInSim, type PageSim } from "../../test/renderPage";
import ExperiencesPage from "./ExperiencesPage";

let sim: PageSim;
beforeEach(async () => {
  sim = await signedInSim();
});

const list = () => sim.api<Experience[]>("GET", "/quorin/experiences");
const preview = () => screen.getByTitle("体验预览").getAttribute("srcdoc") ?? "";

describe("experience builder", () => {
  it("adds, edits and saves modules; the preview follows and the stored variants survive the save", async () => {
    const user = userEvent.setup();
    renderPage(<ExperiencesPage />);
    // The first experience that is not archived is selected: the seeded published one.
    expect(await screen.findByText("已发布 v3")).toBeTruthy();
    expect(screen.getByText("画布 · 3 个模块")).toBeTruthy();
    expect(preview()).toContain("春季新品 · 扫码验真成功");
    expect(preview()).toContain("script-src &#39;none&#39;");
    expect(preview()).toContain("正品 · 首次激活");

    await user.click(screen.getByRole("button", { name: "添加文本" }));
    expect(screen.getByText("画布 · 4 个模块")).toBeTruthy();
    const editor = screen.getByRole("region", { name: "编辑「文本」" });
    const field = within(editor).getByLabelText("文本");
    await user.clear(field);
    await user.type(field, "限量 500 份");
    expect(preview()).toContain("限量 500 份");

    // Move it to the top: the selection follows the module.
    const rows = () => screen.getAllByTestId("canvas-row");
    for (let i = 0; i < 3; i++) await user.click(within(rows()[3 - i]!).getByRole("button", { name: "上移" }));
    expect(within(rows()[0]!).getByRole("button", { name: /^选择模块 1 / })).toHaveAttribute("aria-current", "true");
    expect(within(rows()[0]!).getByText("限量 500 份")).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("已保存")).toBeTruthy();
    const saved = (await list()).find((e) => e.name === "春季新品落地页")!;
    expect(saved.tree.nodes.map((n) => n.type)).toEqual(["Text", "Text", "Link", "Form"]);
    expect(saved.tree.variants?.[0]?.id).toBe("v_spring_b");
    expect(saved.status).toBe("published");
  });

  it("a select field gets options, so a required select can be submitted", async () => {
    const user = userEvent.setup();
    renderPage(<ExperiencesPage />);
    await screen.findByText("已发布 v3");
    await user.click(screen.getByRole("button", { name: /选择模块 3 表单/ }));
    const editor = screen.getByRole("region", { name: "编辑「表单」" });
    await user.click(within(editor).getByRole("button", { name: "添加字段" }));
    const fields = within(editor).getAllByTestId("form-field");
    const last = fields[fields.length - 1]!;
    await user.type(within(last).getByLabelText("字段名"), "channel");
    await user.click(within(last).getByRole("switch"));
    await user.click(within(last).getByLabelText("字段类型"));
    await user.click(await screen.findByRole("option", { name: "下拉选择" }));
    expect(within(last).getByText(/必填的下拉选择需要至少一个选项/)).toBeTruthy();
    await user.type(within(last).getByLabelText("下拉选项(每行一个)"), "门店{enter}官网{enter}门店");
    expect(preview()).toContain(
      '<select name="channel" required><option value="门店">门店</option><option value="官网">官网</option></select>',
    );
    await user.click(screen.getByRole("button", { name: "发布" }));
    expect(await screen.findByText("已发布 v4", { selector: "[role=alert] *" })).toBeTruthy();
    const form = (await list()).find((e) => e.version === 4)!.tree.nodes[2]!;
    expect((form.props?.fields as unknown[])[1]).toEqual({
      name: "channel",
      label: "",
      type: "select",
      required: true,
      options: ["门店", "官网"],
    });
  });

  it("embed code only for a published experience; archiving the only one leaves the empty state", async () => {
    for (const e of await list())
      if (e.status !== "archived") await sim.api("PUT", `/quorin/experiences/${e.id}/archive`);
    const draft = await sim.api<Experience>("POST", "/quorin/experiences", {
      name: "唯一",
      tree: {
        nodes: [{ id: "n_base", type: "Text", props: { text: "基础内容" } }],
        variants: [{ id: "v_heavy", weight: 1000, nodes: [{ id: "n_v", type: "Text", props: { text: "变体内容" } }] }],
      },
    });
    const user = userEvent.setup();
    renderPage(<ExperiencesPage />);
    expect(await screen.findByText("画布 · 1 个模块")).toBeTruthy();
    // The preview shows the canvas, whatever variant the preview token would draw.
    expect(preview()).toContain("基础内容");
    expect(preview()).not.toContain("变体内容");
    expect(screen.getByRole("button", { name: "嵌入代码" })).toBeDisabled();

    await user.click(screen.getByRole("button", { name: "发布" }));
    expect(await screen.findByText("已发布 v1", { selector: "[role=alert] *" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "嵌入代码" }));
    const embed = await screen.findByRole("dialog");
    expect(within(embed).getByLabelText("托管直链 · 无站可嵌时直接分享/做二维码")).toHaveTextContent(
      `https://qr.quorin.example/e/${draft.id}`,
    );
    await user.click(within(embed).getByRole("button", { name: "关闭" }));

    await user.click(screen.getByRole("button", { name: "归档" }));
    const confirm = await screen.findByRole("dialog");
    await user.click(within(confirm).getByRole("button", { name: "归档退役" }));
    expect(await screen.findByText("已归档退役「唯一」· KV 投影已下线")).toBeTruthy();
    await waitFor(() => expect(screen.getByText("还没有体验")).toBeTruthy());
  });
});
