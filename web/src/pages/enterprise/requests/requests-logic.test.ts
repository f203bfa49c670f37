import { describe, expect, it } from "vitest";
import { APP_NAMESPACE_ORDER } from "@contract/admin/permissions/index.ts";
import { MODULE_TARGETS, requestTime, targetSummary } from "./requests-logic";

describe("access requests", () => {
  it("offers the product's own namespace and never the platform's", () => {
    const ids = MODULE_TARGETS.map((m) => m.id);
    expect(ids).toContain("quorin");
    expect(ids).not.toContain("platform");
    expect(ids).toEqual([...APP_NAMESPACE_ORDER.filter((n) => n !== "platform"), "quorin"]);
    expect(MODULE_TARGETS.find((m) => m.id === "shared")?.label).toBe("共享设施");
  });

  it.each([
    [["a"], "a"],
    [["a", "b"], "a, b"],
    [["a", "b", "c"], "共 3 项"],
  ])("summarises targets %j as %s", (ids, text) => {
    expect(targetSummary({ targetIds: ids }, (n) => `共 ${n} 项`)).toBe(text);
  });

  it.each([undefined, "", "not a date"])("shows a dash for the time %j", (v) => {
    expect(requestTime(v)).toBe("—");
  });
});
