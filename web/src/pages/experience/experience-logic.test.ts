import { describe, expect, it } from "vitest";
import {
  LIBRARY,
  GROUPS,
  embedCodes,
  minHeight,
  moveNode,
  newNode,
  nodeSummary,
  parseOptions,
  pickExperience,
  positiveInt,
  previewContext,
  redirectWarning,
  selectable,
  treeToSave,
} from "./experience-logic";
import type { Experience } from "@contract/experiences.ts";

describe("experience builder logic", () => {
  it("the library holds the 17 types in five groups; new modules get fresh ids and their initial props", () => {
    expect(LIBRARY).toHaveLength(17);
    expect([...new Set(LIBRARY.map((e) => e.group))]).toEqual([...GROUPS]);
    const a = newNode("Warranty");
    const b = newNode("Warranty");
    expect(a.id).toMatch(/^n_[0-9a-f]{8}$/);
    expect(a.id).not.toBe(b.id);
    expect((a.props?.fields as unknown[]).length).toBe(3);
    (a.props!.fields as unknown[]).pop();
    expect((b.props?.fields as unknown[]).length).toBe(3);
  });

  it.each([
    [{ text: "", label: "按钮", title: "t" }, "按钮"],
    [{ title: "  ", url: "https://x" }, "https://x"],
    [{ fields: [{}, {}] }, "2 个字段"],
    [{ links: [{}] }, "1 个链接"],
    [{}, "Hub"],
  ])("summary of %j is %s", (props, expected) => {
    expect(nodeSummary({ id: "n", type: "Hub", props })).toBe(expected);
  });

  it("moves swap with the neighbour and stop at the ends", () => {
    expect(moveNode(["a", "b", "c"], 2, -1)).toEqual(["a", "c", "b"]);
    expect(moveNode(["a", "b"], 0, -1)).toEqual(["a", "b"]);
    expect(moveNode(["a", "b"], 1, 1)).toEqual(["a", "b"]);
  });

  it("preview context: the canvas's hosts, the name as brand, the printed badge", () => {
    const ctx = previewContext(" 茶 ", [
      { id: "1", type: "Link", props: { url: "https://A.brand.example/x" } },
      { id: "2", type: "Image", props: { src: "not a url" } },
      { id: "3", type: "Hub", props: { links: [{ url: "https://b.example" }, null] } },
    ]);
    expect(ctx).toEqual({
      token: "PREVIEW0000001",
      allow: ["a.brand.example", "b.example"],
      brand: { name: "茶", color: "#ec4899" },
      verify: { status: "printed" },
    });
    expect(previewContext("", []).brand).toEqual({ color: "#ec4899" });
  });

  it.each([
    ["", ["brand.example"], undefined],
    ["https://x.example", undefined, undefined],
    ["manual", ["brand.example"], "需填绝对 URL(https://…)"],
    ["https://docs.Brand.example/m", ["brand.example"], undefined],
    [
      "https://notbrand.example",
      ["brand.example"],
      "该域名不在扫码目的地白名单,线上提交后将不跳转(可在「白名单」页添加)",
    ],
  ])("redirect %s with %j", (value, allow, expected) => {
    expect(redirectWarning(value, allow)).toBe(expected);
  });

  it("embed codes", () => {
    expect(embedCodes("https://qr.example/", " exp_1 ")).toEqual({
      snippet: '<script src="https://qr.example/embed.js" async></script>\n<div data-quorin-exp="exp_1"></div>',
      hosted: "https://qr.example/e/exp_1",
    });
    expect(embedCodes("https://qr.example", "").hosted).toBe("https://qr.example/e/<EXPERIENCE_ID>");
  });

  it("number fields and options", () => {
    expect([positiveInt("3"), positiveInt("0"), positiveInt("2.5"), positiveInt(""), positiveInt("-1")]).toEqual([
      3,
      undefined,
      undefined,
      undefined,
      undefined,
    ]);
    expect([minHeight("0"), minHeight("abc"), minHeight("120")]).toEqual([90, 90, 120]);
    expect(parseOptions(" A \n\nB,A，C")).toEqual(["A", "B", "C"]);
  });

  it("selection, the select's entries and the saved tree", () => {
    const e = (id: string, status: string, name = id) =>
      ({ id, name, status, version: 0, tree: { nodes: [] } }) as Experience;
    const list = [e("a", "archived"), e("b", "published", "B"), e("c", "draft")];
    expect(pickExperience(list)?.id).toBe("b");
    expect(pickExperience(list, "c")?.id).toBe("c");
    expect(pickExperience(list, "gone")?.id).toBe("b");
    expect(selectable(list)).toEqual([
      { id: "b", label: "B ·已发布" },
      { id: "c", label: "c" },
    ]);
    const base = { nodes: [], variants: [{ id: "v", nodes: [] }], i18n: { zh: { k: "v" } } };
    expect(treeToSave(base, [{ id: "n", type: "Text" }])).toEqual({ ...base, nodes: [{ id: "n", type: "Text" }] });
  });
});
