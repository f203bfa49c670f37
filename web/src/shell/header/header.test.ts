import { describe, expect, it } from "vitest";
import { relativeTime } from "./relativeTime";
import { compareVersions, findComponent, parseVersion, updateTier, upgradeLink } from "./version";

describe("versions", () => {
  it.each([
    ["v1.2.3-beta", [1, 2, 3]],
    ["1.2.3+build.7", [1, 2, 3]],
    ["release-2.10", [2, 10, 0]],
    ["1.x.4", [1, 0, 4]],
    ["", [0, 0, 0]],
  ])("%s parses as %j", (v, expected) => {
    expect(parseVersion(v)).toEqual(expected);
  });

  it("compares numerically, not as text", () => {
    expect(compareVersions("1.10.0", "1.9.9")).toBe(1);
    expect(compareVersions("v1.2.3-beta", "1.2.3")).toBe(0);
    expect(compareVersions("1.2", "1.2.1")).toBe(-1);
  });

  it.each([
    ["1.2.3", { version: "1.2.3" }, "upToDate"],
    ["1.3.0", { version: "1.2.3", enforcement: "forced" }, "upToDate"],
    ["1.0.0", { version: "1.2.0", minVersion: "1.1.0", enforcement: "optional" }, "forced"],
    ["1.1.5", { version: "1.2.0", minVersion: "1.1.0", enforcement: "forced" }, "forced"],
    ["1.1.5", { version: "1.2.0", minVersion: "1.1.0", enforcement: "recommended" }, "recommended"],
    ["1.1.5", { version: "1.2.0", enforcement: "whatever" }, "optional"],
    [null, { version: "1.2.0", enforcement: "forced" }, "forced"],
    [null, { version: "1.2.0", enforcement: "recommended", minVersion: "9.0.0" }, "optional"],
  ] as const)("current %s against %j is %s", (current, c, tier) => {
    expect(updateTier(current, { component: "quorin", ...c })).toBe(tier);
  });

  it("finds the product component and skips services", () => {
    const train = {
      components: [
        { component: "quorin", componentType: "service", version: "9.9.9" },
        { component: "quorin", componentType: "desktop", version: "1.4.0" },
      ],
    };
    expect(findComponent(train, "quorin")?.version).toBe("1.4.0");
    expect(findComponent({ components: [train.components[0]!] }, "quorin")).toBeUndefined();
    expect(upgradeLink("quorin app")).toBe("pelkor-launcher://product/quorin%20app?action=upgrade");
  });
});

describe("relative time", () => {
  const now = Date.UTC(2026, 2, 10, 12, 0, 0);
  it.each([
    [now - 59_999, "刚刚"],
    [now + 5_000, "刚刚"],
    [now - 60_000, "1 分钟前"],
    [now - 3_599_999, "59 分钟前"],
    [now - 3_600_000, "1 小时前"],
    [now - 86_399_999, "23 小时前"],
    [now - 86_400_000 * 3 - 1, "3 天前"],
    [new Date(now - 7_200_000).toISOString(), "2 小时前"],
    ["garbage", ""],
  ])("%s → %s", (createdAt, expected) => {
    expect(relativeTime(createdAt, now)).toBe(expected);
  });
});
