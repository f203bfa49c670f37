import { describe, expect, it } from "vitest";
import type { Profile } from "@/api/profiles";
import type { Receipt } from "@/api/receipts";
import { displayKey, isRfmTag, matchesProfile, qualityVerdict, rfmBars } from "./profile-logic";
import { allListPage, allListQuery, pageOf, parsedPreview, riskColor, sortQueue } from "./receipt-logic";
import { EMPTY_DRAFT, coerceValue, draftFromRules, ruleSummary, rulesToRequest, type RuleDraft } from "./segment-logic";

describe("segment rules", () => {
  it.each<[string, string, unknown]>([
    ["in", "1, 2.5, a", [1, 2.5, "a"]],
    ["in", " , -3,", [-3]],
    ["gt", "", undefined],
    ["gte", "7", 7],
    ["lt", "x", undefined],
    ["eq", "42", 42],
    ["eq", "vip", "vip"],
    ["ne", "", ""],
    ["contains", "1.5", 1.5],
    ["exists", "anything", undefined],
  ])("coerces %s %j", (op, text, value) => {
    expect(coerceValue(op, text)).toEqual(value);
  });

  it.each<[string, Partial<RuleDraft>, ReturnType<typeof rulesToRequest>, string]>([
    ["nothing", {}, undefined, "无规则(全体)"],
    [
      "blank tags and pathless conditions",
      { all: [" "], conds: [{ path: " ", op: "eq", value: "1" }] },
      undefined,
      "无规则(全体)",
    ],
    [
      "every part",
      {
        all: ["vip"],
        any: ["R5", "R4"],
        none: ["at_risk"],
        conds: [
          { path: "lastBasket.itemCount", op: "gte", value: "3" },
          { path: "city", op: "in", value: "杭州, 上海" },
          { path: "email", op: "exists", value: "x" },
          { path: "n", op: "gt", value: "" },
        ],
      },
      {
        tags: { all: ["vip"], any: ["R5", "R4"], none: ["at_risk"] },
        attrs: [
          { path: "lastBasket.itemCount", op: "gte", value: 3 },
          { path: "city", op: "in", value: ["杭州", "上海"] },
          { path: "email", op: "exists" },
          { path: "n", op: "gt" },
        ],
      },
      "含全部[vip] · 任一含[R5/R4] · 排除[at_risk] · lastBasket.itemCount≥3 · city∈杭州, 上海 · email 存在 · n>",
    ],
  ])("to the request and summary: %s", (_what, over, rules, summary) => {
    const request = rulesToRequest({ ...EMPTY_DRAFT, ...over });
    expect(request).toEqual(rules);
    expect(ruleSummary(request)).toBe(summary);
  });

  it("loads stored rules back into the editor and sends them unchanged", () => {
    const stored = {
      tags: { any: ["R5"] },
      attrs: [
        { path: "city", op: "in", value: ["杭州", 2] },
        { path: "n", op: "lte", value: 4 },
      ],
    };
    const draft = draftFromRules(stored);
    expect(draft.conds).toEqual([
      { path: "city", op: "in", value: "杭州, 2" },
      { path: "n", op: "lte", value: "4" },
    ]);
    expect(rulesToRequest(draft)).toEqual(stored);
  });
});

const profile = (keys: Record<string, string>, extra: Partial<Profile> = {}): Profile => ({
  id: "prf_abc",
  keys,
  attrs: { riskTags: ["multi_device"] },
  ...extra,
});

describe("profiles", () => {
  it.each<[Record<string, string>, string]>([
    [{ phone: "+86 1", email: "a@b.c" }, "a@b.c"],
    [{ phone: "+86 1" }, "+86 1"],
    [{ wechat: "wx_1" }, "wechat: wx_1"],
    [{}, "(无强标识)"],
  ])("displays %j as %s", (keys, text) => {
    expect(displayKey(keys)).toBe(text);
  });

  it("searches keys with their names, risk tags and the id, ignoring case", () => {
    const p = profile({ wechat: "WX_Amy" });
    for (const q of ["wechat wx_amy", "amy", "MULTI", "prf_ABC", ""]) expect(matchesProfile(p, q)).toBe(true);
    expect(matchesProfile(p, "bob")).toBe(false);
  });

  it("gives RFM bars from R, F and M scores only; rfm: tags are RFM without a bar", () => {
    expect(rfmBars(["R5", "f3", "M12", "rfm:champion", "vip"])).toEqual([
      { label: "R", value: 5 },
      { label: "F", value: 3 },
      { label: "M", value: 12 },
    ]);
    expect([isRfmTag("rfm:champion"), isRfmTag("f3"), isRfmTag("vip"), isRfmTag("Rx")]).toEqual([
      true,
      true,
      false,
      false,
    ]);
  });

  it.each([
    [80, "高质量身份"],
    [79, "可用,建议补全"],
    [50, "可用,建议补全"],
    [49, "低质量,慎用回灌"],
    [undefined, "未评分"],
  ])("judges a quality score of %s", (score, label) => {
    expect(qualityVerdict({ qualityScore: score }).label).toBe(label);
  });
});

const receipt = (id: string, fraudScore: number | undefined, ts: number): Receipt => ({
  id,
  status: "review",
  fraudScore,
  ts,
});

describe("receipts", () => {
  it("pages the full list by asking for one row more than it shows", () => {
    const rows = (n: number) => Array.from({ length: n }, (_, i) => receipt(String(i), 1, i));
    expect(allListQuery(3, "review")).toEqual({ status: "review", limit: 9, offset: 16 });
    expect(allListQuery(1, "")).toEqual({ status: undefined, limit: 9, offset: 0 });
    expect(allListPage(rows(8), 1)).toMatchObject({ totalPages: 1 });
    expect(allListPage(rows(9), 1)).toMatchObject({ totalPages: 2 });
    expect(allListPage(rows(9), 1).items).toHaveLength(8);
  });

  it("sorts the queue by risk (unscored last when descending) or time, and pages it by 8", () => {
    const q = [receipt("a", 10, 3), receipt("b", undefined, 1), receipt("c", 90, 2)];
    expect(sortQueue(q, "fraudScore", true).map((r) => r.id)).toEqual(["c", "a", "b"]);
    expect(sortQueue(q, "ts", false).map((r) => r.id)).toEqual(["b", "c", "a"]);
    const nine = Array.from({ length: 9 }, (_, i) => i);
    expect(pageOf(nine, 2)).toEqual({ items: [8], totalPages: 2, page: 2 });
    expect(pageOf(nine.slice(0, 8), 2)).toMatchObject({ totalPages: 1, page: 1 });
  });

  it("previews up to three parsed fields and colours risk", () => {
    expect(parsedPreview({ parsed: { store: "A", amount: 9.5, currency: "CNY", date: "x" } })).toBe(
      "store: A · amount: 9.5 · currency: CNY",
    );
    expect(parsedPreview({})).toBe("无解析字段");
    expect([riskColor(60), riskColor(30), riskColor(29), riskColor(undefined)]).toEqual([
      "danger",
      "warning",
      "success",
      "default",
    ]);
  });
});
