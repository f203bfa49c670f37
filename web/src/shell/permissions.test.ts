import { describe, expect, it } from "vitest";
import { hasAnyScopeWith, permissionSnapshot } from "./permissions";

function jwt(payload: Record<string, unknown>): string {
  const b64 = btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(payload))))
    .replace(/\+/g, "-")
    .replace(/\//g, "_")
    .replace(/=+$/, "");
  return `h.${b64}.s`;
}

describe("permission snapshot", () => {
  it("reads roles, enterprise and platform flags from the payload", () => {
    const s = permissionSnapshot(jwt({ organization_roles: ["platform_admin"] }), ["q:a"]);
    expect([...s.roles]).toEqual(["platform_admin"]);
    expect([s.isPlatformAdmin, s.hasPlatformOpenclaw, s.hasEnterprise]).toEqual([true, true, true]);
    const t = permissionSnapshot(jwt({ roles: ["viewer"], org_id: "o1" }), ["platform:openclaw:read"]);
    expect([t.isPlatformAdmin, t.hasPlatformOpenclaw, t.hasEnterprise]).toEqual([false, true, true]);
    expect([...t.roles]).toEqual(["viewer"]);
  });

  it("matches scopes exactly, without wildcards", () => {
    const s = permissionSnapshot(jwt({}), ["quorin:code:read"]);
    expect(s.has("quorin:code:read")).toBe(true);
    expect(s.hasAny("quorin:code:*", "quorin:*")).toBe(false);
    expect(s.hasEnterprise).toBe(false);
  });

  it("an undecodable token gives no roles and no enterprise", () => {
    const s = permissionSnapshot("opaque", ["a"]);
    expect([s.roles.size, s.hasEnterprise, s.has("a")]).toEqual([0, false, true]);
  });

  it("hasAnyScope is false without a token or without scopes", () => {
    expect(hasAnyScopeWith(null, ["a"], ["a"])).toBe(false);
    expect(hasAnyScopeWith(jwt({}), [], ["a"])).toBe(false);
    expect(hasAnyScopeWith(jwt({}), ["a"], ["b", "a"])).toBe(true);
  });
});
