import { describe, expect, it } from "vitest";
import { formatValue } from "../../kit/format";
import {
  anomalyCsv,
  anomalyFileName,
  authorizeRequest,
  csvField,
  sortRows,
  splitTokens,
  subjectOf,
  verdictRows,
  type AuthorizeForm,
} from "./inspection-logic";
import { stageDisplay } from "../../kit/traceStages";
import { enforcementLabel, tierLabel } from "./inspection-logic";
import { nodeText, skuFieldLabel, skuTraceRows } from "./trace-logic";

describe("generic form", () => {
  it.each<[unknown, string]>([
    [undefined, "—"],
    ["", "—"],
    [{}, "—"],
    [3, "3"],
    [["a", "b"], "a、b"],
    [{ a: 1, b: { c: "x", d: [1, 2] }, e: null }, "a:1 · b:(c:x,d:1、2) · e:—"],
  ])("%j → %j", (value, text) => expect(formatValue(value)).toBe(text));
});

describe("trace nodes and SKU data", () => {
  it.each<[unknown, string | undefined]>([
    [{ note: "出厂抽检" }, "出厂抽检"],
    [{ note: "  ", line: 3 }, "line:3"],
    [{ temp: "4℃" }, "temp:4℃"],
    [{ note: "" }, undefined],
    [undefined, undefined],
  ])("node data %j shows %j", (data, text) => expect(nodeText(data)).toBe(text));

  it.each<[string, string]>([
    ["origin", "产地"],
    ["material", "材质"],
    ["materials", "材质"],
    ["manufacturer", "生产商"],
    ["factory", "工厂"],
    ["supplier", "供应商"],
    ["brand", "品牌"],
    ["model", "型号"],
    ["category", "品类"],
    ["spec", "规格"],
    ["specification", "规格"],
    ["weight", "重量"],
    ["size", "尺寸"],
    ["color", "颜色"],
    ["shippedFrom", "发货地"],
    ["ingredients", "成分"],
    ["formula", "配方"],
    ["productionDate", "生产日期"],
    ["mfgDate", "生产日期"],
    ["batch", "批次"],
    ["lot", "批号"],
    ["shelfLife", "保质期"],
    ["warranty", "质保"],
    ["certification", "认证"],
    ["certifications", "认证"],
    ["certificate", "证书"],
    ["qcReport", "质检报告"],
    ["qc", "质检"],
    ["standard", "执行标准"],
    ["countryOfOrigin", "原产国"],
  ])("labels the SKU field %s as %s", (field, label) => {
    expect(skuFieldLabel(field)).toBe(label);
  });

  it("labels stages and SKU fields, unknown ones raw", () => {
    expect(stageDisplay("qc")).toEqual({ label: "质检", color: "warning" });
    expect(stageDisplay("recall")).toEqual({ label: "recall", color: "default" });
    expect(skuTraceRows({ origin: "杭州", materials: ["PET"], grade: "", packaging: { a: 1 } })).toEqual([
      { field: "origin", label: "产地", value: "杭州" },
      { field: "materials", label: "材质", value: "PET" },
      { field: "grade", label: "grade", value: "—" },
      { field: "packaging", label: "packaging", value: "a:1" },
    ]);
    expect(skuTraceRows(null)).toEqual([]);
  });
});

describe("verdict shares", () => {
  it.each<[Record<string, number>, [string, number][]]>([
    [
      { genuine: 2, suspicious: 1 },
      [
        ["genuine", 66.7],
        ["suspicious", 33.3],
      ],
    ],
    [
      { genuine: 1, activated: 1, invalid: 1 },
      [
        ["genuine", 33.3],
        ["activated", 33.3],
        ["invalid", 33.3],
      ],
    ],
    [
      { pass: 1, fake: 7 },
      [
        ["pass", 12.5],
        ["fake", 87.5],
      ],
    ],
    [
      { genuine: 1999, invalid: 1 },
      [
        ["genuine", 100],
        ["invalid", 0.1],
      ],
    ],
    [{ genuine: 0 }, [["genuine", 0]]],
  ])("%j → %j", (byVerdict, shares) => {
    expect(verdictRows(byVerdict).rows.map((r) => [r.key, r.share])).toEqual(shares);
  });

  it("labels known verdicts of both vocabularies and keeps others raw", () => {
    const { total, rows } = verdictRows({ genuine: 1, suspect: 1, weird: 2 });
    expect(total).toBe(4);
    expect(rows.map((r) => [r.label, r.color])).toEqual([
      ["正品", "success"],
      ["可疑", "warning"],
      ["weird", "default"],
    ]);
  });
});

describe("channel authorisation", () => {
  it.each<[string, string[]]>([
    [", a, ,b", ["a", "b"]],
    ["", []],
    [" x ", ["x"]],
    ["a,,a", ["a", "a"]],
  ])("token list %j splits to %j", (text, tokens) => expect(splitTokens(text)).toEqual(tokens));

  const form = (f: Partial<AuthorizeForm>): AuthorizeForm => ({
    scope: "batch",
    batchId: "",
    tokens: "",
    channel: "",
    region: "",
    ...f,
  });
  it.each<[Partial<AuthorizeForm>, unknown]>([
    [
      { batchId: " B1 ", channel: " amazon-us " },
      { batchId: "B1", authorizedChannel: "amazon-us" },
    ],
    [{ batchId: "B1", channel: " ", region: " " }, undefined],
    [{ batchId: "  ", region: "US" }, undefined],
    [
      { scope: "tokens", tokens: ", a, ,b", region: "US", batchId: "B1" },
      { tokens: ["a", "b"], authorizedRegion: "US" },
    ],
    [{ scope: "tokens", tokens: " , ", region: "US" }, undefined],
  ])("form %j sends %j", (f, request) => expect(authorizeRequest(form(f))).toEqual(request));
});

describe("anomaly CSV", () => {
  it.each<[string, string]>([
    ["plain", '"plain"'],
    ['say "hi", ok', '"say ""hi"", ok"'],
    ['=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ["+1", '"\'+1"'],
    ["-1", '"\'-1"'],
    ["@SUM(A1)", '"\'@SUM(A1)"'],
    ["\tx", '"\'\tx"'],
    ["\rx", '"\'\rx"'],
    ["a=b", '"a=b"'],
    ["", '""'],
  ])("field %j → %j", (value, field) => expect(csvField(value)).toBe(field));

  it("writes the header, one quoted line per anomaly and no line end after the last", () => {
    const csv = anomalyCsv([
      {
        id: "1",
        token: "A1X",
        kind: "amazon_hijack_suspect",
        detail: { seller: 'Best "Tea", LLC' },
        ts: 1717642800000,
      },
      { id: "2", token: "=cmd", kind: "region_mismatch", detail: "=1+1", ts: 5 },
      { id: "3", token: "B2Y", kind: "channel_mismatch", detail: { "=x": "y" }, ts: 6 },
    ]);
    expect(csv).toBe(
      [
        "token,kind,detail,ts",
        '"A1X","amazon_hijack_suspect","seller:Best ""Tea"", LLC","1717642800000"',
        '"\'=cmd","region_mismatch","\'=1+1","5"',
        '"B2Y","channel_mismatch","\'=x:y","6"',
      ].join("\n"),
    );
    expect(anomalyCsv([])).toBe("token,kind,detail,ts");
  });

  it.each([
    [undefined, "quorin-anomalies-all.csv"],
    ["", "quorin-anomalies-all.csv"],
    ["region_mismatch", "quorin-anomalies-region_mismatch.csv"],
  ])("file name for kind %j is %j", (kind, name) => expect(anomalyFileName(kind)).toBe(name));
});

describe("page-side sorting and subjects", () => {
  it("sorts numbers numerically and text in locale order, stably", () => {
    const rows = [
      { v: 10, t: "b" },
      { v: 9, t: "a" },
      { v: 10, t: "c" },
    ];
    const get = (r: { v: number; t: string }, c: string) => (c === "v" ? r.v : r.t);
    expect(sortRows(rows, { column: "v", direction: "ascending" }, get).map((r) => r.t)).toEqual(["a", "b", "c"]);
    expect(sortRows(rows, { column: "v", direction: "descending" }, get).map((r) => r.t)).toEqual(["b", "c", "a"]);
    expect(sortRows(rows, { column: "t", direction: "descending" }, get).map((r) => r.t)).toEqual(["c", "b", "a"]);
  });

  it.each([
    [{ subjectType: "device", subjectId: "d1" }, "device:d1"],
    [{ subjectType: "session" }, "session"],
  ])("subject of %j is %j", (event, text) => expect(subjectOf(event)).toBe(text));
});

describe("risk words as people read them", () => {
  it.each([
    [tierLabel, "high", "高风险"],
    [tierLabel, "medium", "中风险"],
    [tierLabel, "low", "低风险"],
    // Unknown words stay as they came rather than vanish.
    [tierLabel, "critical", "critical"],
    [enforcementLabel, "block", "拦截"],
    [enforcementLabel, "challenge", "二次验证"],
    [enforcementLabel, "allow", "放行"],
    [enforcementLabel, "shadow", "shadow"],
  ])("%o(%s) is %s", (label, raw, shown) => {
    expect(label(raw)).toBe(shown);
  });
});
