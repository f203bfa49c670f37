import { describe, expect, it } from "vitest";
import { yuanFromCents } from "./money";

describe("cents read in yuan", () => {
  it.each([
    [0, "¥0.00"],
    [5, "¥0.05"],
    [99, "¥0.99"],
    [100, "¥1.00"],
    [123456, "¥1,234.56"],
    [100000000001, "¥1,000,000,000.01"],
    [-250, "-¥2.50"],
    [12.6, "¥0.13"],
    [Number.NaN, "—"],
    [Number.POSITIVE_INFINITY, "—"],
  ])("%d 分 → %s", (cents, text) => expect(yuanFromCents(cents)).toBe(text));
});
