import { describe, expect, it } from "vitest";
import { toMemberRecord, type EnterpriseRole, type MemberRecord } from "../../../api/admin";
import {
  batchTargets,
  departmentChanges,
  displayName,
  editableExtras,
  memberFigures,
  matchesMember,
  removalName,
  roleChips,
  roleScopesOf,
} from "./members-logic";

const roles: EnterpriseRole[] = [
  { id: "r1", name: "owner", label: "所有者", isSystem: true, scopes: ["a", "b"] },
  { id: "r2", name: "viewer", label: "只读", isSystem: true, scopes: ["b", "c"] },
];

describe("member records", () => {
  it.each([
    ["roles win over roleIds", { roles: [{ name: "viewer" }], roleIds: ["r1"] }, ["viewer"], ["r2"]],
    ["logtoRoles when roles is empty", { roles: [], logtoRoles: [{ name: "owner" }] }, ["owner"], ["r1"]],
    ["roleIds mapped to keys", { roleIds: ["r2", "r9"] }, ["viewer"], ["r2"]],
    [
      "unknown keys kept as names, dropped from ids",
      { roles: [{ name: "ghost" }, { name: "owner" }] },
      ["ghost", "owner"],
      ["r1"],
    ],
  ])("%s", (_name, reply, names, ids) => {
    const m = toMemberRecord({ id: "u", ...reply }, roles);
    expect(m.roleNames).toEqual(names);
    expect(m.roleIds).toEqual(ids);
  });

  it.each([
    [{ activated: false, logtoUserId: "lg" }, false],
    [{ logtoUserId: "lg" }, true],
    [{}, false],
  ])("activation of %j is %s", (reply, activated) => {
    expect(toMemberRecord({ id: "u", ...reply }, roles).activated).toBe(activated);
  });

  it("keeps only known IM platforms and defaults the source to manual", () => {
    expect(toMemberRecord({ id: "u", source: "im", imPlatform: "feishu" }, roles)).toMatchObject({
      source: "im",
      imPlatform: "feishu",
    });
    expect(toMemberRecord({ id: "u", imPlatform: "slack" as never }, roles)).toMatchObject({ source: "manual" });
    expect(toMemberRecord({ id: "u", imPlatform: "slack" as never }, roles).imPlatform).toBeUndefined();
  });
});

const member = (over: Partial<MemberRecord>): MemberRecord => ({
  id: "u1",
  disabled: false,
  roleIds: [],
  roleNames: [],
  departments: [],
  activated: true,
  source: "manual",
  ...over,
});

describe("members page rules", () => {
  it("counts total, activated, pending and role-less members", () => {
    const list = [
      member({ roleIds: ["r1"] }),
      member({ activated: false }),
      member({ activated: false, roleIds: ["r2"] }),
    ];
    expect(memberFigures(list)).toEqual({ total: 3, activated: 1, pending: 2, noRole: 1 });
  });

  it("searches name, username and email case-insensitively", () => {
    const m = member({ name: "林晓", username: "Admin", primaryEmail: "Lin@Demo.example" });
    expect(["林", "admin", "lin@demo", ""].map((q) => matchesMember(m, q))).toEqual([true, true, true, true]);
    expect(matchesMember(m, "zhao")).toBe(false);
  });

  it.each([
    [{ name: "N", username: "u", primaryEmail: "e" }, "N", "N"],
    [{ username: "u", primaryEmail: "e" }, "u", "u"],
    [{ primaryEmail: "e" }, "u1", "e"],
    [{}, "u1", "u1"],
  ])("names %j as %s (removal: %s)", (over, name, removal) => {
    expect(displayName(member(over))).toBe(name);
    expect(removalName(member(over))).toBe(removal);
  });

  it("shows chips only for roles the list knows", () => {
    expect(roleChips(member({ roleIds: ["r2", "r9"] }), roles)).toEqual(["只读"]);
  });

  it("sends a batch invitation only to ticked members with an address", () => {
    const { targets, skipped } = batchTargets([
      member({ primaryEmail: "a@x" }),
      member({ primaryEmail: " " }),
      member({}),
    ]);
    expect(targets).toHaveLength(1);
    expect(skipped).toBe(2);
    expect(batchTargets([member({})]).targets).toEqual([]);
  });

  it("turns ticks into department additions and removals", () => {
    expect(departmentChanges(["1", "2"], ["2", "3"])).toEqual({ added: ["3"], removed: ["1"] });
    expect(departmentChanges([], [])).toEqual({ added: [], removed: [] });
  });

  it("never lets extra scopes repeat what the roles grant", () => {
    const roleScopes = roleScopesOf(member({ roleIds: ["r1", "r2"] }), roles);
    expect(roleScopes.sort()).toEqual(["a", "b", "c"]);
    expect(editableExtras(["a", "x", "c", "y"], roleScopes)).toEqual(["x", "y"]);
  });
});
