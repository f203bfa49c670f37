import { describe, expect, it } from "vitest";
import type { Campaign, PlaybookParam, Reward } from "@/api/campaigns";
import {
  EMPTY_RULES,
  amountOf,
  campaignProblem,
  defaultReward,
  lotteryShares,
  paramsBlocked,
  playbookCategories,
  playbookParams,
  primaryAction,
  rewardSummary,
  rulesFromCampaign,
  rulesToRequest,
  statusDisplay,
  wholeOrBlank,
  winRateOf,
  type RulesForm,
} from "./campaign-logic";

describe("rewards", () => {
  it.each<[Reward["kind"], Reward]>([
    ["coupon", { kind: "coupon", discountType: "amount_off", value: 10, threshold: 0, currency: "USD" }],
    ["cashback", { kind: "cashback", mode: "percent", value: 5, currency: "USD" }],
    ["gift", { kind: "gift", name: "", sku: "" }],
    ["lottery", { kind: "lottery", winRate: 0.1, prizes: [{ name: "一等奖", weight: 1 }] }],
  ])("a %s starts with its defaults", (type, reward) => {
    expect(defaultReward(type)).toEqual(reward);
  });

  it.each<[string, Campaign["reward"], string]>([
    [
      "coupon without minimum",
      { kind: "coupon", discountType: "amount_off", value: 10, threshold: 0, currency: "USD" },
      "减 10 USD",
    ],
    [
      "coupon with minimum",
      { kind: "coupon", discountType: "fixed", value: 20, threshold: 50, currency: "CNY" },
      "减 20 CNY(满50)",
    ],
    [
      "percent coupon",
      { kind: "coupon", discountType: "percent", value: 15, threshold: 100, currency: "USD" },
      "15% 折扣(满100)",
    ],
    ["percent cashback", { kind: "cashback", mode: "percent", value: 5, currency: "USD" }, "返现 5%"],
    ["fixed cashback", { kind: "cashback", mode: "fixed", value: 8, currency: "EUR" }, "返现 8 EUR"],
    ["named gift", { kind: "gift", name: "帆布袋" }, "赠品:帆布袋"],
    ["unnamed gift", { kind: "gift", name: "" }, "赠品:(未命名)"],
    [
      "lottery",
      {
        kind: "lottery",
        winRate: 0.125,
        prizes: [
          { name: "a", weight: 1 },
          { name: "b", weight: 3 },
        ],
      },
      "抽奖 中奖率13% · 2 个奖品",
    ],
    ["none", undefined, "—"],
    ["unknown kind", { kind: "points" }, "—"],
  ])("summarises a %s", (_what, reward, text) => {
    expect(rewardSummary(reward)).toBe(text);
  });

  it("shares prizes by weight, and all-zero weights give 0% without dividing by zero", () => {
    expect(
      lotteryShares([
        { name: "a", weight: 1 },
        { name: "b", weight: 3 },
      ]),
    ).toEqual([25, 75]);
    expect(
      lotteryShares([
        { name: "a", weight: 0 },
        { name: "b", weight: 0 },
      ]),
    ).toEqual([0, 0]);
  });

  it("reads number fields: empty is 0, the win rate is clamped, hours and caps that are no whole number clear", () => {
    expect([amountOf(""), amountOf("12.5"), amountOf("x")]).toEqual([0, 12.5, 0]);
    expect([winRateOf("1.5"), winRateOf("-1"), winRateOf("0.2")]).toEqual([1, 0, 0.2]);
    expect([wholeOrBlank("9"), wholeOrBlank("9.5"), wholeOrBlank("a"), wholeOrBlank("")]).toEqual([9, "", "", ""]);
  });
});

const form = (over: Partial<RulesForm>): RulesForm => ({ ...EMPTY_RULES, ...over });

describe("rules", () => {
  it.each<[string, Partial<RulesForm>, ReturnType<typeof rulesToRequest>]>([
    ["nothing", {}, { rules: {} }],
    ["countries cleaned", { countries: " us, gb,, mx " }, { rules: { region: { allow: ["US", "GB", "MX"] } } }],
    ["only a start hour", { start: "2026-05-01", startHour: 9 }, { rules: { timeWindow: { start: "2026-05-01" } } }],
    ["both hours", { startHour: 9, endHour: 18 }, { rules: { timeWindow: { dailyHours: [9, 18] } } }],
    ["cap 0 is no cap", { perPerson: 0, perDay: 2 }, { rules: { frequency: { perDay: 2 } } }],
    [
      "segments and inventory",
      { segments: ["seg_1"], inventory: 100 },
      { rules: { audience: { segments: ["seg_1"] } }, inventoryTotal: 100 },
    ],
    ["inventory 0 is unset", { inventory: 0 }, { rules: {} }],
  ])("to the request: %s", (_what, over, want) => {
    expect(rulesToRequest(form(over))).toEqual(want);
  });

  it("round-trips a stored campaign through the editor (dates cut to the day, countries joined)", () => {
    const stored: Campaign["rules"] = {
      timeWindow: { start: "2026-05-01T00:00:00Z", end: "2026-06-30", dailyHours: [9, 18] },
      region: { allow: ["US", "GB"] },
      audience: { segments: ["seg_a"] },
      frequency: { perPerson: 3 },
    };
    const editor = rulesFromCampaign({ rules: stored });
    expect(editor).toEqual(
      form({
        start: "2026-05-01",
        end: "2026-06-30",
        startHour: 9,
        endHour: 18,
        countries: "US, GB",
        segments: ["seg_a"],
        perPerson: 3,
      }),
    );
    expect(rulesToRequest(editor).rules).toEqual({
      ...stored,
      timeWindow: { ...stored.timeWindow, start: "2026-05-01" },
    });
    expect(rulesFromCampaign({})).toEqual(EMPTY_RULES);
  });

  it.each<[string, Reward, Partial<RulesForm>, string | null]>([
    [
      "percent coupon above 100",
      { kind: "coupon", discountType: "percent", value: 101, threshold: 0, currency: "USD" },
      {},
      "折扣力度不能超过 100%",
    ],
    [
      "amount coupon above 100 is fine",
      { kind: "coupon", discountType: "amount_off", value: 500, threshold: 0, currency: "USD" },
      {},
      null,
    ],
    [
      "percent cashback above 100",
      { kind: "cashback", mode: "percent", value: 120, currency: "USD" },
      {},
      "返现比例不能超过 100%",
    ],
    ["start after end", defaultReward("gift"), { start: "2026-05-02", end: "2026-05-01" }, "开始日期不能晚于结束日期"],
    ["hours reversed", defaultReward("gift"), { startHour: 18, endHour: 9 }, "每日起(时)必须早于每日止(时)"],
    ["hour out of range", defaultReward("gift"), { endHour: 25 }, "每日止(时)应在 0–24 之间"],
    ["sound", defaultReward("coupon"), { start: "2026-05-01", end: "2026-05-01", startHour: 0, endHour: 24 }, null],
  ])("checks before saving: %s", (_what, reward, over, problem) => {
    expect(campaignProblem(reward, form(over))).toBe(problem);
  });
});

describe("statuses", () => {
  it.each([
    ["draft", "activate", "草稿"],
    ["paused", "activate", "已暂停"],
    ["pending_approval", "approve", "待审批"],
    ["active", "pause", "进行中"],
    ["ended", null, "已结束"],
    ["archived", null, "archived"],
  ])("%s offers %s", (status, action, label) => {
    expect(primaryAction(status)).toBe(action);
    expect(statusDisplay(status).label).toBe(label);
  });
});

describe("playbooks", () => {
  const params: PlaybookParam[] = [
    { key: "n", label: "N", type: "number", required: true },
    { key: "opt", label: "O", type: "number" },
    { key: "list", label: "L", type: "string[]" },
    { key: "text", label: "T", type: "string" },
    { key: "must", label: "M", type: "string", required: true },
  ];

  it("converts the typed texts: numbers, lists split on commas, blank optional ones left out", () => {
    expect(playbookParams(params, { n: "5", opt: "", list: " a, ,b ", text: "  ", must: " x " })).toEqual({
      n: 5,
      list: ["a", "b"],
      must: "x",
    });
    expect(playbookParams(params, { must: "x" })).toEqual({ n: 0, must: "x" });
  });

  it("blocks while a required parameter is blank or not a number", () => {
    expect(paramsBlocked(params, { n: "5", must: "x" })).toBe(false);
    expect(paramsBlocked(params, { n: "five", must: "x" })).toBe(true);
    expect(paramsBlocked(params, { n: "5", must: "  " })).toBe(true);
  });

  it("groups categories in first-seen order, blank as 未分类", () => {
    expect(
      playbookCategories([
        { id: "1", name: "a", category: "复购" },
        { id: "2", name: "b", category: " " },
        { id: "3", name: "c", category: "复购" },
        { id: "4", name: "d" },
      ]),
    ).toEqual([
      { name: "复购", count: 2 },
      { name: "未分类", count: 2 },
    ]);
  });
});
