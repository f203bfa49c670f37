import { describe, expect, it } from "vitest";
import { hasAnyScopeFor, permissionSnapshot, scopeList } from "./permissions";

function jwt(payload: Record<string, unknown>): string {
  const b64 = btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(payload))))
    .replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return `h.${b64}.s`;
}

describe("scope list", () => {
  it.each([
    ["stored scopes win", { accessToken: jwt({ scopes: ["b"] }), scopes: ["a"] }, ["a"]],
    ["token scopes array", { accessToken: jwt({ scopes: ["x", "y"] }) }, ["x", "y"]],
    ["token scope string", { accessToken: jwt({ scope: " x  y " }) }, ["x", "y"]],
    ["undecodable token", { accessToken: "not-a-jwt" }, []],
    ["no token", { accessToken: "", scopes: ["a"] }, []],
  ])("%s", (_name, tokens, expected) => {
    expect(scopeList(tokens)).toEqual(expected);
  });

  it("decodes non-ASCII payloads", () => {
    expect(scopeList({ accessToken: jwt({ scope: "码:读" }) })).toEqual(["码:读"]);
  });
});

describe("permission snapshot", () => {
  it("reads roles, enterprise and platform flags from the payload", () => {
    const s = permissionSnapshot({ accessToken: jwt({ organization_roles: ["platform_admin"], scopes: ["q:a"] }) });
    expect([...s.roles]).toEqual(["platform_admin"]);
    expect(s.isPlatformAdmin && s.hasPlatformOpenclaw && s.hasEnterprise).toBe(true);
    const t = permissionSnapshot({ accessToken: jwt({ roles: ["viewer"], org_id: "o1", scopes: ["platform:openclaw:read"] }) });
    expect([t.isPlatformAdmin, t.hasPlatformOpenclaw, t.hasEnterprise]).toEqual([false, true, true]);
    expect(t.has("platform:openclaw:read")).toBe(true);
    expect(t.hasAny("platform:openclaw:*")).toBe(false);
  });

  it("hasAnyScope is false without a token or without scopes", () => {
    expect(hasAnyScopeFor(null, "a")).toBe(false);
    expect(hasAnyScopeFor({ accessToken: jwt({}), scopes: [] }, "a")).toBe(false);
    expect(hasAnyScopeFor({ accessToken: jwt({}), scopes: ["a"] }, "b", "a")).toBe(true);
  });
});
