import { describe, expect, it } from "vitest";
import { NAVIGATION, navLabelKey, resolveActiveKey, visibleNavigation, type ScopeSet } from "./navigation";

const scopes = (list: string[], hasEnterprise = true): ScopeSet => ({
  has: (s) => list.includes(s),
  hasAny: (...s) => s.some((x) => list.includes(x)),
  hasEnterprise,
});
const keys = (s: ScopeSet) => visibleNavigation(s).map((g) => g.items.map((i) => i.key));

describe("administration rail", () => {
  it.each([
    [[], [["overview"], ["requests"], ["notifications"]]],
    [
      ["shared:team:read"],
      [["overview"], ["members", "departments"], ["permission-explorer", "requests"], ["notifications"]],
    ],
    [
      ["shared:team:manage", "shared:audit:read"],
      [
        ["overview"],
        ["members", "roles", "departments", "sub-admins"],
        ["shop-binding", "permission-explorer", "requests"],
        ["notifications"],
        ["audit-log"],
      ],
    ],
    [
      ["shop:account:manage", "shared:credential:manage"],
      [["overview"], ["shop-binding", "requests"], ["notifications", "cloud-credentials"]],
    ],
  ])("scopes %j show %j", (list, expected) => {
    expect(keys(scopes(list))).toEqual(expected);
  });

  it("shows nothing without an enterprise", () => {
    expect(visibleNavigation(scopes(["shared:team:manage"], false))).toEqual([]);
  });

  it.each([
    ["roles", ["shared:team:manage"], true, "roles"],
    ["roles", ["shared:team:read"], true, "overview"],
    [undefined, ["shared:team:read"], true, "overview"],
    ["bogus", [], true, "overview"],
    ["members", ["shared:team:manage"], false, "overview"],
  ] as const)("wanting %s with %j (enterprise %s) shows %s", (wanted, list, ent, shown) => {
    expect(resolveActiveKey(wanted, visibleNavigation(scopes([...list], ent)))).toBe(shown);
  });

  it("labels pages nav.<camelCase key> and lists fourteen", () => {
    expect(NAVIGATION.flatMap((g) => g.items)).toHaveLength(14);
    expect(navLabelKey("cloud-credentials")).toBe("nav.cloudCredentials");
    expect(navLabelKey("sso")).toBe("nav.sso");
  });
});
