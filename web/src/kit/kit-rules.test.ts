import { describe, expect, it } from "vitest";
import { canApplyCustom, customRange, presetRange, rangeDays, rangeLabel } from "./dateRange";
import { barGeometry } from "./miniBars";
import { statusDisplay } from "./status";
import { commitTags } from "./tags";
import { pagerItems } from "./Pager";

describe("mini bar chart geometry", () => {
  it("all zeros draw at 2% with opacity 0.55", () => {
    for (const bar of barGeometry([
      { label: "a", value: 0 },
      { label: "b", value: 0 },
    ])) {
      expect(bar.heightPct).toBe(2);
      expect(bar.opacity).toBeCloseTo(0.55);
    }
  });

  it("scales to the largest value and labels tooltips", () => {
    const bars = barGeometry([
      { label: "一", value: 1 },
      { label: "二", value: 100 },
      { label: "三", value: 50 },
    ]);
    expect(bars.map((b) => b.heightPct)).toEqual([2, 100, 50]);
    expect(bars[1]!.opacity).toBeCloseTo(1);
    expect(bars[2]!.opacity).toBeCloseTo(0.775);
    expect(bars[2]!.tooltip).toBe("三: 50");
  });

  it("a maximum below 1 counts as 1", () => {
    expect(barGeometry([{ label: "x", value: 0.5 }])[0]!.heightPct).toBe(50);
  });
});

describe("tag input commits", () => {
  it.each([
    [[], "a, b,,a", ["a", "b"]],
    [["a"], " a ,c", ["a", "c"]],
    [["x"], " , ,", ["x"]],
    [[], "单个", ["单个"]],
  ])("%j + %j → %j", (tags, text, expected) => {
    expect(commitTags(tags, text)).toEqual(expected);
  });
});

describe("date ranges", () => {
  const now = new Date(2026, 2, 15, 17, 30); // 15 March 2026, local

  it.each([
    ["today", "2026-03-15", "2026-03-16", 1],
    ["7d", "2026-03-09", "2026-03-16", 7],
    ["30d", "2026-02-14", "2026-03-16", 30],
    ["mtd", "2026-03-01", "2026-03-16", 15],
  ] as const)("%s is [%s, %s) of %d days", (preset, from, to, days) => {
    const r = presetRange(preset, now);
    expect(r).toEqual({ preset, from, to });
    expect(rangeDays(r)).toBe(days);
  });

  it("mtd on the first of the month covers one day", () => {
    expect(presetRange("mtd", new Date(2026, 3, 1, 0, 5))).toEqual({
      preset: "mtd",
      from: "2026-04-01",
      to: "2026-04-02",
    });
  });

  it("a one-day custom range ends the next day and is labelled by its last day", () => {
    const r = customRange("2026-03-01", "2026-03-01");
    expect(r).toEqual({ preset: "custom", from: "2026-03-01", to: "2026-03-02" });
    expect(rangeLabel(r)).toBe("2026-03-01 ~ 2026-03-01");
    expect(rangeDays(r)).toBe(1);
    expect(rangeLabel(customRange("2026-02-27", "2026-03-01"))).toBe("2026-02-27 ~ 2026-03-01");
  });

  it("labels presets and guards the custom form", () => {
    expect(rangeLabel(presetRange("7d", now))).toBe("近 7 天");
    expect([
      canApplyCustom("", "2026-01-01"),
      canApplyCustom("2026-01-02", "2026-01-01"),
      canApplyCustom("2026-01-01", "2026-01-01"),
    ]).toEqual([false, false, true]);
  });
});

describe("status vocabulary", () => {
  it.each([
    ["genuine", "success", "正品"],
    ["activated", "primary", "已激活"],
    ["suspect", "warning", "可疑"],
    ["void", "danger", "已作废"],
    ["printed", "default", "已印刷"],
    ["weird", "default", "weird"],
    ["toString", "default", "toString"],
  ])("%s → %s %s", (value, color, label) => {
    expect(statusDisplay(value)).toEqual({ color, label });
  });
});

describe("pager items", () => {
  it.each([
    [1, 1, [1]],
    [1, 3, [1, 2, 3]],
    [1, 10, [1, 2, "gap", 10]],
    [5, 10, [1, "gap", 4, 5, 6, "gap", 10]],
    [10, 10, [1, "gap", 9, 10]],
    [3, 10, [1, 2, 3, 4, "gap", 10]],
  ])("page %i of %i", (page, total, want) => {
    expect(pagerItems(page, total)).toEqual(want);
  });
});
