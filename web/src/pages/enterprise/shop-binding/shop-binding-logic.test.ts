import { describe, expect, it } from "vitest";
import { canGrant, directBindings, filterGrants, toggleVisible } from "./shop-binding-logic";

const sel = (shops: number, groups: number, users: number, depts: number) => ({
  shops: Array.from({ length: shops }, (_, i) => `s${i}`),
  groups: Array.from({ length: groups }, (_, i) => `g${i}`),
  users: Array.from({ length: users }, (_, i) => `u${i}`),
  depts: Array.from({ length: depts }, (_, i) => `d${i}`),
});

describe("bulk grant", () => {
  it.each([
    [sel(1, 0, 1, 0), false, false, true],
    [sel(0, 1, 1, 0), true, true, true],
    [sel(0, 1, 1, 0), false, true, false],
    [sel(1, 0, 0, 1), true, true, true],
    [sel(1, 0, 0, 1), true, false, false],
    [sel(0, 0, 3, 0), true, true, false],
  ])("%j with groups %s departments %s → %s", (s, groups, depts, ok) => {
    expect(canGrant(s, groups, depts)).toBe(ok);
  });

  it("counts direct bindings only", () => {
    expect(directBindings(sel(2, 1, 3, 2))).toBe(6);
  });

  it.each([
    [["a"], ["a", "b"], ["a", "b"]],
    [["a", "b", "x"], ["a", "b"], ["x"]],
    [[], [], []],
  ])("toggle %j over visible %j → %j", (selected, visible, out) => {
    expect(toggleVisible(selected, visible)).toEqual(out);
  });

  it("searches shop, member, email and ids case-insensitively and filters by level", () => {
    const grants = [
      {
        id: "1",
        shopId: "shp_1",
        shopName: "Tmall",
        userId: "u1",
        userDisplayName: "林晓",
        userEmail: "LIN@x",
        permission: "admin",
      },
      { id: "2", shopId: "shp_2", shopName: "JD", userId: "u2", permission: "read" },
    ];
    expect(filterGrants(grants, "lin@", "all").map((g) => g.id)).toEqual(["1"]);
    expect(filterGrants(grants, "SHP_2", "all").map((g) => g.id)).toEqual(["2"]);
    expect(filterGrants(grants, "", "read").map((g) => g.id)).toEqual(["2"]);
  });
});
