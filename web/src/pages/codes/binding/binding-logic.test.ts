import { describe, expect, it } from "vitest";
import { DEFAULT_SCAN_DOMAIN } from "../shared/links";
import {
  DEFAULT_MAPPING,
  buildRows,
  columnCount,
  columnOptions,
  importKey,
  mappingFromHeader,
  parseTable,
  sameColumnError,
  templateText,
} from "./csv";
import { bindingStatus, newSkuCode, previewTarget, targetComplete, toBindTarget, urlTarget } from "./target";

describe("import table", () => {
  it("splits lines and cells, trims, drops empty lines and strips one quote at each end", () => {
    const lines = parseTable(' token , serial \r\n\r\n"A1", ""SN-1"" ,L\n   \nB2,SN-2\r');
    expect(lines).toEqual([
      ["token", "serial"],
      ["A1", '"SN-1"', "L"],
      ["B2", "SN-2"],
    ]);
    expect(columnCount(lines)).toBe(2);
  });

  it.each([
    ["a,b", true, 0],
    ["a,b", false, 1],
    ["h1,h2\nx,y\nz", true, 2],
  ])("%j with header %s gives %i data rows", (text, header, n) => {
    expect(buildRows(parseTable(text), { token: 0, serial: 1 }, header)).toHaveLength(n);
  });

  it("maps the chosen columns, missing cells empty, optional columns only when mapped", () => {
    const lines = parseTable("sn,code,lot,date\nS1,T1,L1,2026-06-01\nS2");
    expect(buildRows(lines, { token: 1, serial: 0 }, true)).toEqual([
      { token: "T1", serial: "S1" },
      { token: "", serial: "S2" },
    ]);
    expect(buildRows(lines, { token: 1, serial: 0, lot: 2, mfgDate: 3 }, true)[0]).toEqual({
      token: "T1",
      serial: "S1",
      lot: "L1",
      mfgDate: "2026-06-01",
    });
  });

  it("labels columns by the first line's cells, cut to 12 characters", () => {
    expect(columnOptions(parseTable("token,,一二三四五六七八九十壹贰叁\nx,y,z")).map((o) => o.label)).toEqual([
      "第 1 列(token)",
      "第 2 列",
      "第 3 列(一二三四五六七八九十壹贰)",
    ]);
  });

  it("refuses one column for both code and serial", () => {
    expect(sameColumnError({ token: 0, serial: 0 })).toBe("码号列与序列号列不能是同一列。");
    expect(sameColumnError({ token: 0, serial: 1 })).toBeUndefined();
  });

  it("keys a check by SKU and every mapped cell", () => {
    const lines = parseTable("token,serial,lot\nT1,S1,L1");
    const base = importKey("sku1", buildRows(lines, { token: 0, serial: 1 }, true));
    const variants = [
      importKey("sku2", buildRows(lines, { token: 0, serial: 1 }, true)),
      importKey("sku1", buildRows(lines, { token: 0, serial: 1 }, false)),
      importKey("sku1", buildRows(lines, { token: 0, serial: 1, lot: 2 }, true)),
      importKey("sku1", buildRows(lines, { token: 1, serial: 0 }, true)),
    ];
    for (const v of variants) expect(v).not.toBe(base);
    expect(
      importKey("sku1", buildRows(parseTable("token,serial,lot\r\nT1,S1,L1\n"), { token: 0, serial: 1 }, true)),
    ).toBe(base);
  });

  it("offers a template with a header and two sample lines", () => {
    expect(templateText(["A1AAAAAAAAAAAA", "A1BBBBBBBBBBBB"]).trim().split("\n")).toEqual([
      "token,serial,lot,mfgDate",
      "A1AAAAAAAAAAAA,SN-0001,L2026A,2026-06-01",
      "A1BBBBBBBBBBBB,SN-0002,L2026A,2026-06-01",
    ]);
  });
});

describe("binding target", () => {
  it.each([
    [{ resolutionType: "sku", ref: " ", url: "", label: "" }, false],
    [{ resolutionType: "sku", ref: "sku_1", url: "", label: "" }, true],
    [{ resolutionType: "url", ref: "x", url: "", label: "" }, false],
    [{ resolutionType: "url", ref: "", url: "https://a.example", label: "" }, true],
    // The platform's link limit: exactly at it, and one over.
    [{ resolutionType: "url", ref: "", url: `https://a.example/${"p".repeat(2000 - 18)}`, label: "" }, true],
    [{ resolutionType: "url", ref: "", url: `https://a.example/${"p".repeat(2001 - 18)}`, label: "" }, false],
  ] as const)("%j complete: %s", (t, complete) => {
    expect(targetComplete(t)).toBe(complete);
  });

  it("sends only the field of the kind", () => {
    expect(toBindTarget({ resolutionType: "url", ref: "r", url: " https://a.example/x ", label: "l" })).toEqual({
      resolutionType: "url",
      url: "https://a.example/x",
    });
    expect(toBindTarget({ resolutionType: "sku", ref: " s ", url: "u", label: "l" })).toEqual({
      resolutionType: "sku",
      ref: "s",
    });
  });

  it("forms the url target on the chosen domain and clears the label", () => {
    expect(urlTarget(DEFAULT_SCAN_DOMAIN, "").target).toEqual({
      resolutionType: "url",
      ref: "",
      url: `https://${DEFAULT_SCAN_DOMAIN}`,
      label: "",
    });
    expect(urlTarget(DEFAULT_SCAN_DOMAIN, "promo").target.url).toBe(`https://${DEFAULT_SCAN_DOMAIN}/promo`);
  });

  it.each([
    [null, null],
    [{ resolutionType: "url", ref: "", url: "", label: "" }, null],
    [
      { resolutionType: "url", ref: "", url: "https://x.example", label: "" },
      { type: "url", url: "https://x.example" },
    ],
    [{ resolutionType: "sku", ref: "", url: "", label: "茶" }, null],
    [
      { resolutionType: "sku", ref: "s1", url: "", label: "茶" },
      { type: "sku", label: "茶" },
    ],
  ] as const)("preview of %j is %j", (t, preview) => {
    expect(previewTarget(t)).toEqual(preview);
  });

  it("makes a SKU code of the name's first 40 characters, a dash and five random characters", () => {
    const name = "名".repeat(60);
    const code = newSkuCode(name, () => Uint8Array.from([0, 25, 26, 35, 36]));
    expect(code).toBe(`${"名".repeat(40)}-az09a`);
    expect(newSkuCode("茶")).toMatch(/^茶-[a-z0-9]{5}$/);
  });

  it.each([
    ["printed", "空白待绑", "#8E8EA0"],
    ["active", "已激活", "#0D9488"],
    ["weird", "weird", "#8E8EA0"],
    [undefined, "—", "#8E8EA0"],
  ])("status %j shows %s", (status, label, color) => {
    expect(bindingStatus(status)).toEqual({ label, color });
  });
});

describe("columns mapped from the header", () => {
  it.each([
    ["the template's own header", "token,serial,lot,mfgDate", { token: 0, serial: 1, lot: 2, mfgDate: 3 }],
    ["Chinese names in another order", "序列号, 批号 ,码号,生产日期", { token: 2, serial: 0, lot: 1, mfgDate: 3 }],
    ["only some named", "备注,Token,批号", { token: 1, serial: 1, lot: 2 }],
    ["nothing named", "a,b,c", DEFAULT_MAPPING],
  ])("%s", (_name, header, expected) => {
    const mapped = mappingFromHeader(parseTable(header)[0], DEFAULT_MAPPING);
    // A mapping that would put code and serial on one column is not taken.
    expect(mapped).toEqual(sameColumnError(expected as typeof DEFAULT_MAPPING) ? DEFAULT_MAPPING : expected);
  });

  it("keeps the current mapping when there is no line", () => {
    expect(mappingFromHeader(undefined, { token: 3, serial: 4 })).toEqual({ token: 3, serial: 4 });
  });
});
