import { describe, expect, it } from "vitest";
import { toAdminRole, type AdminRole, type MemberRecord } from "../../../api/admin";
import { addField, copyTemplates, filterRoles, holders, keyError, scopesChanged, settingsChanged } from "./roles-logic";

const role = (over: Partial<AdminRole>): AdminRole => ({
  id: "r",
  name: "k",
  label: "L",
  description: "",
  isSystem: false,
  dataScope: 3,
  sensitiveFieldsExcluded: [],
  scopes: [],
  resourceGrantCount: 0,
  ...over,
});

describe("roles page rules", () => {
  it("reads a role reply: id falls back to the key, no tier means 5, retired keys are marked", () => {
    expect(toAdminRole({ name: "readonly" })).toMatchObject({
      id: "readonly",
      label: "readonly",
      dataScope: 5,
      scopes: [],
      deprecated: { useInstead: "viewer" },
    });
    expect(toAdminRole({ id: "x", name: "viewer", dataScope: 7 }).dataScope).toBe(5);
  });

  const list = [
    role({ id: "1", name: "owner", label: "所有者", isSystem: true }),
    role({
      id: "2",
      name: "readonly",
      label: "只读(旧)",
      isSystem: true,
      deprecated: { since: "s", useInstead: "viewer" },
    }),
    role({ id: "3", name: "promo_temp", label: "促销", description: "大促" }),
  ];
  it.each([
    [{ search: "", includeSystem: true, showDeprecated: false }, ["1", "3"]],
    [{ search: "", includeSystem: true, showDeprecated: true }, ["1", "2", "3"]],
    [{ search: "", includeSystem: false, showDeprecated: true }, ["3"]],
    [{ search: "大促", includeSystem: true, showDeprecated: false }, ["3"]],
    [{ search: "OWNER", includeSystem: true, showDeprecated: false }, ["1"]],
  ])("filter %j shows %j", (f, ids) => {
    expect(filterRoles(list, f).map((r) => r.id)).toEqual(ids);
  });

  it("copies scopes only from roles that are not retired", () => {
    expect(copyTemplates(list).map((r) => r.id)).toEqual(["1", "3"]);
  });

  it("counts the holders of a role by key", () => {
    const m = (roleNames: string[]) => ({ roleNames }) as MemberRecord;
    expect(holders(role({ name: "owner" }), [m(["owner"]), m(["owner", "x"]), m([])])).toBe(2);
  });

  it("enables saving scopes only for a different set", () => {
    const r = role({ scopes: ["a", "b"] });
    expect(scopesChanged(r, ["b", "a"])).toBe(false);
    expect(scopesChanged(r, ["a"])).toBe(true);
    expect(scopesChanged(r, ["a", "b", "c"])).toBe(true);
  });

  it.each([
    [3, ["y", "x"], false],
    [2, ["x", "y"], true],
    [3, ["x"], true],
  ])("tier %i with fields %j differs: %s", (tier, fields, changed) => {
    expect(settingsChanged(role({ sensitiveFieldsExcluded: ["x", "y"] }), tier, fields)).toBe(changed);
  });

  it("adds a trimmed field path once and refuses a blank one", () => {
    expect(addField(["a.b"], "  c.d ")).toEqual(["a.b", "c.d"]);
    expect(addField(["a.b"], "a.b")).toEqual(["a.b"]);
    expect(addField(["a.b"], "   ")).toBeNull();
  });

  it.each([
    ["a__b", "roles.create.keyInvalid"],
    ["1abc", "roles.create.keyInvalid"],
    ["Promo", "roles.create.keyInvalid"],
    ["", "roles.create.keyRequired"],
    ["night_shift", null],
  ])("key %j → %s", (key, problem) => {
    expect(keyError(key)).toBe(problem);
  });
});
