import { describe, expect, it } from "vitest";
import {
  deliveryStatusColor,
  firstPlus,
  keyStatusColor,
  pageOf,
  parseQuota,
  quotaText,
  usageCell,
} from "./devportal-logic";

describe("usage cell", () => {
  it.each([
    [
      { mode: "sandbox", dailyLimit: 10, usedToday: 10 },
      { kind: "sandbox", text: "沙箱不计配额" },
    ],
    [
      { mode: "live", dailyLimit: null },
      { kind: "unlimited", text: "不限" },
    ],
    [{ mode: "live" }, { kind: "unlimited", text: "不限" }],
    [
      { mode: "live", dailyLimit: 0, usedToday: 5 },
      { kind: "unlimited", text: "不限" },
    ],
    [
      { mode: "live", dailyLimit: 10, usedToday: 7 },
      { kind: "bar", text: "7 / 10", percent: 70, color: "primary" },
    ],
    [
      { mode: "live", dailyLimit: 10, usedToday: 8 },
      { kind: "bar", text: "8 / 10", percent: 80, color: "warning" },
    ],
    [
      { mode: "live", dailyLimit: 10, usedToday: 10 },
      { kind: "bar", text: "10 / 10", percent: 100, color: "danger" },
    ],
    [
      { mode: "live", dailyLimit: 10, usedToday: 14 },
      { kind: "bar", text: "14 / 10", percent: 100, color: "danger" },
    ],
    [
      { mode: "live", dailyLimit: 10 },
      { kind: "bar", text: "0 / 10", percent: 0, color: "primary" },
    ],
  ] as const)("%j → %j", (key, cell) => {
    expect(usageCell(key)).toEqual(cell);
  });
});

describe("quota field", () => {
  it.each([
    ["", { ok: true, value: 0 }],
    ["  ", { ok: true, value: 0 }],
    ["0", { ok: true, value: 0 }],
    [" 250 ", { ok: true, value: 250 }],
  ])("%j is %j", (text, parsed) => {
    expect(parseQuota(text)).toEqual(parsed);
  });

  it.each(["-5", "1.5", "abc", "1e3", "99999999999999999999"])("%j is an input error, not unlimited", (text) => {
    expect(parseQuota(text).ok).toBe(false);
  });

  it("opens with the key's limit, 0 when unlimited", () => {
    expect([quotaText({ dailyLimit: 40 }), quotaText({ dailyLimit: null }), quotaText({})]).toEqual(["40", "0", "0"]);
  });
});

describe("summaries and colours", () => {
  it("names the first item and counts the rest", () => {
    expect([firstPlus([]), firstPlus(["a"]), firstPlus(["scan.created", "code.bound", "code.voided"])]).toEqual([
      "",
      "a",
      "scan.created +2",
    ]);
  });

  it("colours statuses", () => {
    expect(["active", "revoked"].map(keyStatusColor)).toEqual(["success", "default"]);
    expect(["delivered", "failed", "pending", "queued"].map(deliveryStatusColor)).toEqual([
      "success",
      "danger",
      "warning",
      "default",
    ]);
  });

  it("pages deliveries eight at a time and keeps the page in range", () => {
    const rows = Array.from({ length: 17 }, (_, i) => i);
    expect(pageOf(rows, 1)).toEqual({ items: [0, 1, 2, 3, 4, 5, 6, 7], page: 1, totalPages: 3 });
    expect(pageOf(rows, 3).items).toEqual([16]);
    expect(pageOf(rows, 9).page).toBe(3);
    expect(pageOf([], 1)).toEqual({ items: [], page: 1, totalPages: 1 });
  });
});
