import { describe, expect, it } from "vitest";
import { CODE_STATUS_KEYS, codeStatusView } from "./codeStatus";
import { statusDisplay } from "./status";

describe("code status labels", () => {
  it.each([
    // status, wording, label, colour
    ["printed", "name", "已印刷", "default"],
    ["printed", "batch", "已打印", "default"],
    ["printed", "binding", "空白待绑", "default"],
    ["assigned", "name", "已绑定", "primary"],
    ["assigned", "binding", "已就绪", "primary"],
    ["active", "batch", "已激活", "success"],
    ["void", "binding", "已作废", "danger"],
    ["weird", "batch", "weird", "default"],
    ["toString", "name", "toString", "default"],
    ["", "name", "", "default"],
  ] as const)("%j in %s wording reads %j (%s), the raw value as the tooltip", (status, wording, label, color) => {
    const v = codeStatusView(status, wording);
    expect(v).toMatchObject({ label, color, title: status });
  });

  it("the kit's vocabulary says the shared name of every code status", () => {
    expect(CODE_STATUS_KEYS).toEqual(["printed", "assigned", "active", "void"]);
    for (const key of CODE_STATUS_KEYS) expect(statusDisplay(key).label).toBe(codeStatusView(key).label);
  });
});
