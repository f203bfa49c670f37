import { describe, expect, it } from "vitest";
import {
  bubbleSize,
  changeChip,
  checklistSteps,
  countryDisplayName,
  distribution,
  foldTrend,
  mapCountryName,
  mapFor,
  percentText,
  previousPeriod,
  trendView,
  VERDICT_ORDER,
} from "./logic";
import world from "./geo/world.json";

const days = (n: number, start = "2026-01-01", count = (i: number) => i + 1) => {
  const out = [];
  const d = new Date(`${start}T00:00:00`);
  for (let i = 0; i < n; i++) {
    const day = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    out.push({ day, count: count(i) });
    d.setDate(d.getDate() + 1);
  }
  return out;
};

describe("previous period", () => {
  it.each([
    [
      { from: "2026-03-01", to: "2026-03-31" },
      { from: "2026-01-30", to: "2026-03-01" },
    ],
    [
      { from: "2026-06-12", to: "2026-06-13" },
      { from: "2026-06-11", to: "2026-06-12" },
    ],
    [
      { from: "2026-01-01", to: "2026-01-08" },
      { from: "2025-12-25", to: "2026-01-01" },
    ],
    [
      { from: "2024-03-01", to: "2024-03-08" },
      { from: "2024-02-23", to: "2024-03-01" },
    ],
    // Across the spring clock change (calendar days, not 24-hour steps).
    [
      { from: "2026-03-29", to: "2026-04-05" },
      { from: "2026-03-22", to: "2026-03-29" },
    ],
  ])("%j → %j", (range, expected) => {
    expect(previousPeriod(range)).toEqual(expected);
  });
});

describe("change chips", () => {
  it.each([
    ["new from nothing", 5, 0, {}, { kind: "new", color: "primary", text: "新增" }],
    ["nothing either time", 0, 0, {}, { kind: "none", color: "default", text: "—" }],
    ["alerts halved are good", 2, 4, { inverted: true }, { kind: "down", color: "success", text: "50%" }],
    ["alerts up are bad", 6, 4, { inverted: true }, { kind: "up", color: "danger", text: "50%" }],
    ["scans down are bad", 90, 100, {}, { kind: "down", color: "danger", text: "10%" }],
    ["a rise from a tiny base is capped", 333368, 100, {}, { kind: "up", color: "success", text: ">999%" }],
    ["the cap itself is shown", 10990, 1000, {}, { kind: "up", color: "success", text: "999%" }],
    ["just over the cap", 11000, 1000, {}, { kind: "up", color: "success", text: ">999%" }],
    ["under half a percent is flat", 1004, 1000, {}, { kind: "flat", color: "default", text: "0%" }],
    ["half a percent is not flat", 1005, 1000, {}, { kind: "up", color: "success", text: "1%" }],
    [
      "match rate in points",
      45.67,
      40,
      { absolute: true, unit: "pp" },
      { kind: "up", color: "success", text: "5.7pp" },
    ],
    [
      "absolute from zero is a change",
      0.3,
      0,
      { absolute: true, unit: "pp" },
      { kind: "flat", color: "default", text: "0.3pp" },
    ],
    ["absolute fall", 30, 42.25, { absolute: true, unit: "pp" }, { kind: "down", color: "danger", text: "12.3pp" }],
  ])("%s", (_name, current, previous, opts, expected) => {
    expect(changeChip(current, previous, opts)).toEqual(expected);
  });
});

describe("trend", () => {
  it.each([
    [0, "0%"],
    [42.4, "42%"],
    [999, "999%"],
    [999.4, ">999%"],
    [333267, ">999%"],
  ])("the header's change of %d%% reads %s", (magnitude, text) => {
    expect(percentText(magnitude)).toBe(text);
  });

  it.each([
    [45, false, 45],
    [46, true, 7],
    [60, true, 9],
    [90, true, 13],
  ])("%i daily points → weekly %s with %i bars", (n, weekly, bars) => {
    const folded = foldTrend(days(n));
    expect(folded.weekly).toBe(weekly);
    expect(folded.points).toHaveLength(bars);
  });

  it("folds 60 days into 8 weeks of 7 and one of 4, labelled by their first day", () => {
    const { points } = foldTrend(days(60, "2026-01-01", () => 1));
    expect(points.map((p) => p.count)).toEqual([7, 7, 7, 7, 7, 7, 7, 7, 4]);
    expect(points[1]?.day).toBe("2026-01-08");
    expect(points[8]?.day).toBe("2026-02-26");
    const view = trendView(days(60), days(60));
    expect(view.title).toBe("每周扫码次数");
    expect(trendView(days(30), []).title).toBe("每日扫码次数");
  });

  it("scales bars and the dashed line to the larger of both series", () => {
    const cur = [
      { day: "2026-02-01", count: 0 },
      { day: "2026-02-02", count: 5 },
      { day: "2026-02-03", count: 10 },
    ];
    const prev = [
      { day: "2026-01-29", count: 20 },
      { day: "2026-01-30", count: 0 },
      { day: "2026-01-31", count: 10 },
    ];
    const v = trendView(cur, prev);
    expect(v.bars.map((b) => b.height)).toEqual([2, 25, 50]);
    expect(v.bars.map((b) => b.label)).toEqual(["02-01", "02-02", "02-03"]);
    expect(v.line).toEqual([
      { x: 0, y: 100 },
      { x: 50, y: 1 },
      { x: 100, y: 50 },
    ]);
    expect(v).toMatchObject({ sum: 15, previousSum: 30, changePct: -50, peak: { day: "02-03", count: 10 } });
  });

  it("draws no line for a single previous point, no change without a previous sum, and keeps the first peak", () => {
    const v = trendView(
      [
        { day: "2026-02-01", count: 3 },
        { day: "2026-02-02", count: 3 },
      ],
      [{ day: "2026-01-31", count: 0 }],
    );
    expect(v.line).toEqual([]);
    expect(v.changePct).toBeUndefined();
    expect(v.peak).toEqual({ day: "02-01", count: 3 });
    expect(trendView([], []).bars).toEqual([]);
  });
});

describe("map", () => {
  const outlineNames = new Set(
    (world as { features: Array<{ properties: { name: string } }> }).features.map((f) => f.properties.name),
  );

  it.each([
    ["CN", "China"],
    ["KR", "Korea"],
    ["RU", "Russia"],
    ["VN", "Vietnam"],
    ["LA", "Lao PDR"],
    ["TZ", "Tanzania"],
    ["CD", "Dem. Rep. Congo"],
    ["CZ", "Czech Rep."],
    ["SY", "Syria"],
    ["BO", "Bolivia"],
    ["US", "United States"],
    ["JP", "Japan"],
    ["de", "Germany"],
  ])("%s is named %s and the world outline has it", (code, name) => {
    expect(mapCountryName(code)).toBe(name);
    expect(outlineNames.has(name)).toBe(true);
  });

  it("names countries in Chinese with the fixed names for TW, HK and MO", () => {
    expect(countryDisplayName("US")).toBe("美国");
    expect(countryDisplayName("TW")).toBe("中国台湾");
    expect(countryDisplayName("HK")).toBe("中国香港");
    expect(countryDisplayName("MO")).toBe("中国澳门");
    expect(countryDisplayName("ZZZ", "Somewhere")).toBe("Somewhere");
  });

  it.each([
    [0, 10, 8],
    [5, 10, 22],
    [10, 10, 36],
    [3, 0, 8],
  ])("bubble of %i with maximum %i is %i px", (count, max, size) => {
    expect(bubbleSize(count, max)).toBe(size);
  });

  it.each([
    ["country", undefined, "world"],
    ["region", "US", "US"],
    ["region", "cn", "CN"],
    ["region", "JP", "world"],
    ["city", "CN", "CN"],
  ] as const)("%s level in %s uses the %s outline", (level, country, map) => {
    expect(mapFor(level, country)).toBe(map);
  });
});

describe("distributions", () => {
  it("orders verdicts pass, suspect, expired, fake, then the others, with one-decimal shares", () => {
    const { total, rows } = distribution(
      { custom: 1, genuine: 2, fake: 1, pass: 3, suspicious: 1, zero: 0 },
      VERDICT_ORDER,
    );
    expect(total).toBe(8);
    expect(rows.map((r) => [r.key, r.label, r.share])).toEqual([
      ["pass", "通过", 37.5],
      ["fake", "假冒", 12.5],
      ["genuine", "正品", 25],
      ["suspicious", "可疑", 12.5],
      ["custom", "custom", 12.5],
    ]);
  });
});

describe("checklist", () => {
  const summary = (total: number, byStatus: Record<string, number>, profiles: number) => ({
    codes: { total, byStatus },
    profiles,
  });
  it.each([
    ["a new enterprise", {}, ["active", "todo", "todo", "todo", "todo", "todo"]],
    [
      "codes issued, none bound",
      { summary: summary(10, { printed: 10 }, 0) },
      ["done", "active", "todo", "todo", "todo", "todo"],
    ],
    [
      "skipping ahead keeps the first open step active",
      { summary: summary(10, { active: 1 }, 3), campaigns: [{}] },
      ["done", "done", "active", "done", "done", "todo"],
    ],
    [
      "an unconfigured or other credential does not count",
      {
        summary: summary(1, { assigned: 1 }, 1),
        experiences: [{}],
        campaigns: [{}],
        credentials: [
          { platform: "meta", configured: false },
          { platform: "shopify", configured: true },
        ],
      },
      ["done", "done", "done", "done", "done", "active"],
    ],
    [
      "everything done",
      {
        summary: summary(1, { assigned: 1 }, 1),
        experiences: [{}],
        campaigns: [{}],
        credentials: [{ platform: "tiktok", configured: true }],
      },
      ["done", "done", "done", "done", "done", "done"],
    ],
  ])("%s", (_name, input, statuses) => {
    const steps = checklistSteps(input);
    expect(steps.map((s) => s.status)).toEqual(statuses);
    expect(steps.map((s) => s.href)).toEqual([
      "/issue",
      "/binding",
      "/experiences",
      "/campaigns",
      "/profiles",
      "/credentials",
    ]);
  });
});
