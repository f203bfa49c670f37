import { describe, expect, it } from "vitest";
import {
  clampPage,
  discountProblem,
  faceValue,
  giftCardColor,
  maskCode,
  mergeVoid,
  redemptionFigures,
  redemptionText,
  sevenDayBars,
  settlementsFor,
  sortCodes,
  sumCounts,
  upsertCard,
  wholeOr,
  type CardRow,
} from "./loyalty-logic";

describe("value coercions", () => {
  it.each([
    ["10", 0, 10],
    ["", 0, 0],
    ["  ", 1, 1],
    ["abc", 1, 1],
    ["-5", 0, 0],
    ["0", 1, 1],
    ["12.9", 1, 12],
    ["1e2", 0, 100],
  ])("wholeOr(%j, %d) is %d", (text, min, want) => expect(wholeOr(text, min)).toBe(want));

  it.each([
    ["percent", "15", undefined, "15%"],
    ["fixed", "5", undefined, "-5"],
    ["percent", "100", undefined, "100%"],
    ["percent", "100.5", "百分比折扣不能超过 100%", undefined],
    ["percent", "250", "百分比折扣不能超过 100%", undefined],
    ["fixed", "250", undefined, "-250"],
    ["percent", "0", "请输入大于 0 的数值", undefined],
    ["fixed", "", "请输入大于 0 的数值", undefined],
    ["fixed", "-3", "请输入大于 0 的数值", undefined],
  ] as const)("%s %j: problem %j, face value %j", (kind, text, problem, value) => {
    expect(discountProblem(kind, text)).toBe(problem);
    if (value) expect(faceValue(kind, Number(text))).toBe(value);
  });
});

describe("redemption figures", () => {
  it.each([
    [[], { listed: 0, redeemed: 0, expired: 0, rate: 0 }],
    [["redeemed", "issued", "issued"], { listed: 3, redeemed: 1, expired: 0, rate: 33 }],
    [["redeemed", "redeemed", "expired"], { listed: 3, redeemed: 2, expired: 1, rate: 67 }],
    [["void", "expired"], { listed: 2, redeemed: 0, expired: 1, rate: 0 }],
  ])("%j", (statuses, want) => expect(redemptionFigures(statuses.map((status) => ({ status })))).toEqual(want));

  it("counts redemptions on the local calendar days of the last seven days", () => {
    const today = new Date(2026, 2, 3, 15, 0); // 3 March, across a month end
    const at = (d: number, h: number) => new Date(2026, 1, d, h).toISOString();
    const bars = sevenDayBars(
      [
        { redeemedAt: new Date(2026, 2, 3, 0, 0, 1).toISOString() },
        { redeemedAt: new Date(2026, 2, 3, 23, 59).toISOString() },
        { redeemedAt: at(28, 12) },
        { redeemedAt: at(25, 0) }, // first day of the window
        { redeemedAt: at(24, 23) }, // one day too early
        { redeemedAt: new Date(2026, 2, 4, 0, 0).toISOString() }, // tomorrow
        { redeemedAt: undefined },
        { redeemedAt: "not a date" },
      ],
      today,
    );
    expect(bars).toEqual([
      { label: "2/25", value: 1 },
      { label: "2/26", value: 0 },
      { label: "2/27", value: 0 },
      { label: "2/28", value: 1 },
      { label: "3/1", value: 0 },
      { label: "3/2", value: 0 },
      { label: "3/3", value: 2 },
    ]);
  });

  it("sorts on the timestamp text, missing first when ascending", () => {
    const rows = [
      { id: "a", issuedAt: "2026-03-02T00:00:00.000Z", redeemedAt: "2026-03-05T00:00:00.000Z" },
      { id: "b", issuedAt: "2026-03-03T00:00:00.000Z" },
      { id: "c", issuedAt: "2026-03-01T00:00:00.000Z", redeemedAt: "2026-03-04T00:00:00.000Z" },
    ];
    const ids = (r: typeof rows) => r.map((x) => x.id).join("");
    expect(ids(sortCodes(rows, "issuedAt", "descending"))).toBe("bac");
    expect(ids(sortCodes(rows, "redeemedAt", "ascending"))).toBe("bca");
    expect(ids(sortCodes(rows, "redeemedAt", "descending"))).toBe("acb");
  });

  it.each([
    [1, 0, { page: 1, pages: 1 }],
    [3, 17, { page: 3, pages: 3 }],
    [3, 16, { page: 2, pages: 2 }],
    [5, 9, { page: 2, pages: 2 }],
  ])("page %d of %d rows", (page, total, want) => expect(clampPage(page, total, 8)).toEqual(want));

  it.each([
    [{ orderRef: "SO-1", redeemedAmount: 99 }, "SO-1 · 99"],
    [{ orderRef: "SO-1" }, "SO-1"],
    [{ redeemedAmount: 99 }, "—"],
    [{}, "—"],
  ])("%j reads %j", (row, want) => expect(redemptionText(row)).toBe(want));
});

describe("loyalty figures", () => {
  it.each([
    [undefined, undefined],
    [{}, 0],
    [{ active: 3, void: 1, delivered: 2 }, 6],
  ])("sum of %j is %j", (map, want) => expect(sumCounts(map)).toBe(want));
});

describe("gift card rows", () => {
  const row = (code: string, src: CardRow["__src"] = "查询", status = "active"): CardRow => ({
    rowId: code.toLowerCase(),
    code,
    balance: 100,
    status,
    __src: src,
  });

  it("adds at the top and replaces the row of the same code", () => {
    let rows = upsertCard([], row("A", "发卡"));
    rows = upsertCard(rows, row("B"));
    rows = upsertCard(rows, { ...row("A"), balance: 40 });
    expect(rows.map((r) => [r.code, r.balance, r.__src])).toEqual([
      ["A", 40, "查询"],
      ["B", 100, "查询"],
    ]);
  });

  it("merges a void answer, the status defaulting to void", () => {
    expect(mergeVoid(row("A"), { balance: 0 })).toMatchObject({ code: "A", status: "void", balance: 0 });
    expect(mergeVoid(row("A"), {})).toMatchObject({ status: "void", balance: 100 });
    expect(mergeVoid(row("A"), { status: "cancelled" })).toMatchObject({ status: "cancelled" });
  });

  it.each([
    ["GC-ABCD-EFGH-JKLM", "••-••••-••••-JKLM"],
    ["ABCDEFGH", "••••EFGH"],
    ["ABCD", "••••"],
  ])("masks %s as %s", (code, want) => expect(maskCode(code)).toBe(want));

  it.each([
    ["void", "danger"],
    ["VOIDED", "danger"],
    ["已作废", "danger"],
    ["cancelled", "danger"],
    ["active", "success"],
    ["生效中", "success"],
    ["issued", "success"],
    ["pending_activation", "warning"],
    ["待激活", "warning"],
    ["delivered", "default"],
    [undefined, "default"],
  ])("status %j is %s", (status, want) => expect(giftCardColor(status)).toBe(want));
});

describe("commission settlement", () => {
  it.each([
    ["pending", ["approved", "paid", "rejected"]],
    ["approved", ["paid"]],
    ["paid", []],
    ["rejected", []],
    ["odd", []],
  ])("%s offers %j", (status, want) => expect(settlementsFor(status)).toEqual(want));
});
