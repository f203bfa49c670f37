import { describe, expect, it } from "vitest";
import { fieldLimit } from "./fieldLimit";

describe("fieldLimit", () => {
  it.each([
    ["empty", "", 5, { used: 0, over: false, counter: "0/5" }],
    ["at the limit", "abcde", 5, { used: 5, over: false, counter: "5/5" }],
    // The platform trims before it counts.
    ["padded to the limit", "  abcde  ", 5, { used: 5, over: false, counter: "5/5" }],
    ["one over", "abcdef", 5, { used: 6, over: true, counter: "6/5" }],
    ["Chinese, one unit each", "印刷错误", 3, { used: 4, over: true, counter: "4/3" }],
  ])("%s", (_name, text, max, expected) => {
    const limit = fieldLimit(text, max);
    expect(limit).toMatchObject(expected);
    expect(limit.props.description).toBe(expected.counter);
    expect(limit.props.isInvalid).toBe(expected.over);
    expect(limit.props.errorMessage).toBe(
      expected.over ? `最多 ${max} 个字符,已超出 ${expected.used - max} 个(${expected.counter})` : undefined,
    );
  });

  it("counts every character of a field sent as typed", () => {
    expect(fieldLimit(" abcde ", 5, "raw")).toMatchObject({ used: 7, over: true, counter: "7/5" });
  });
});
