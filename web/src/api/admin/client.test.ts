// The administration client against a real loopback server: URL, headers,
// bodies, the error forms, empty and text answers, encoded path parameters;
// and the query-key factories every page invalidates with.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startLoopback, type Answer, type Seen } from "../../test/loopback";
import {
  createEnterpriseAdminApi,
  EnterpriseAdminApiError,
  isEndpointUnavailable,
  memberKeys,
  effectivePermissionKeys,
  overviewKeys,
  roleKeys,
  adminKeys,
  removeFromDepartment,
  saveDirectScopes,
  fetchEffectivePermissions,
} from ".";

let next: (seen: Seen) => Answer = () => ({ status: 200, body: "{}" });
let server: Awaited<ReturnType<typeof startLoopback>>;
beforeAll(async () => {
  server = await startLoopback((s) => next(s));
});
afterAll(() => server.close());
beforeEach(() => {
  server.seen.length = 0;
});

const api = (token: string | null = "tok", enterpriseId: string | undefined = "org_1") =>
  createEnterpriseAdminApi({ baseUrl: `${server.origin}/api/v1/`, tokenProvider: () => token, enterpriseId });

describe("enterprise-admin client", () => {
  it("drops one trailing slash of the base, sends credentials and JSON bodies", async () => {
    next = () => ({ status: 200, body: '{"ok":true}' });
    const client = api();
    expect(client.baseUrl).toBe(`${server.origin}/api/v1`);
    expect(await client.patch("/x?y=1", { a: 1, b: null, c: undefined })).toEqual({ ok: true });
    const seen = server.seen[0]!;
    expect([seen.method, seen.url, seen.body]).toEqual(["PATCH", "/api/v1/x?y=1", '{"a":1,"b":null}']);
    expect(seen.headers.authorization).toBe("Bearer tok");
    expect(seen.headers["x-enterprise-id"]).toBe("org_1");
    expect(seen.headers["content-type"]).toBe("application/json");

    await api(null, "").get("/y");
    expect(server.seen[1]!.headers.authorization).toBeUndefined();
    expect(server.seen[1]!.headers["x-enterprise-id"]).toBeUndefined();
  });

  it.each([
    [{ status: 204 }, undefined],
    [{ status: 200, body: "" }, undefined],
    [{ status: 200, body: "[1,2]" }, [1, 2]],
    [{ status: 200, body: "plain words" }, "plain words"],
  ] as const)("reads %j as %j", async (answer, value) => {
    next = () => answer;
    expect(await api().get("/z")).toEqual(value);
  });

  it.each([
    [{ message: "坏了" }, 400, "UNKNOWN", "坏了"],
    [{ message: ["a", "b"] }, 400, "UNKNOWN", "a; b"],
    [{ message: "m", error: { code: "E_X", message: "inner" } }, 409, "E_X", "inner"],
    [{ message: "m", code: "C1" }, 403, "C1", "m"],
    [{ error: "text_code" }, 422, "text_code", "Unprocessable Entity"],
    ["not json", 500, "UNKNOWN", "Internal Server Error"],
  ] as const)("turns %j (%i) into code %s and text %s", async (body, status, code, text) => {
    next = () => ({ status, body: typeof body === "string" ? body : JSON.stringify(body) });
    const error = await api()
      .get("/fail")
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(EnterpriseAdminApiError);
    expect(error).toMatchObject({ status, code, message: text });
  });

  it.each([
    [404, false, true],
    [501, false, true],
    [405, false, false],
    [405, true, true],
    [500, false, false],
  ] as const)("status %i counts as an unavailable endpoint (405 allowed: %s): %s", (status, loose, unavailable) => {
    expect(isEndpointUnavailable(new EnterpriseAdminApiError(status, "X", "m"), loose)).toBe(unavailable);
  });

  it("encodes path parameters and drops empty query values", async () => {
    next = () => ({ status: 204 });
    await removeFromDepartment(api(), "d/1", "u?2");
    await saveDirectScopes(api(), "org 1", "u#3", ["a"]);
    next = () => ({ status: 500, body: "{}" });
    await fetchEffectivePermissions(api(), "u&4", []).catch(() => undefined);
    await fetchEffectivePermissions(api(), "u5", ["owner", "viewer"]).catch(() => undefined);
    expect(server.seen.map((s) => s.url)).toEqual([
      "/api/v1/departments/d%2F1/members/u%3F2",
      "/api/v1/enterprises/org%201/members/u%233/direct-scopes",
      "/api/v1/enterprise-admin/effective-permissions?userId=u%264",
      "/api/v1/enterprise-admin/effective-permissions?userId=u5&roles=owner%2Cviewer",
    ]);
  });
});

describe("query keys", () => {
  it.each([
    [overviewKeys.of("e1"), ["enterprise-admin", "overview", "e1"]],
    [memberKeys.data("e1"), ["enterprise-admin", "members", "e1"]],
    [memberKeys.directScopes("e1", "u1"), ["enterprise-admin", "members", "direct-scopes", "e1", "u1"]],
    [
      effectivePermissionKeys.member("e1", "u1", ["a", "b"]),
      ["enterprise-admin", "effective-permissions", "e1", "u1", "a,b"],
    ],
    [roleKeys.list("e1"), ["enterprise-admin", "roles", "e1"]],
    [roleKeys.shopOptions("e1"), ["enterprise-admin", "roles", "shop-options", "e1"]],
    [roleKeys.resourceGrants("e1", "viewer"), ["enterprise-admin", "roles", "resource-grants", "e1", "viewer"]],
  ])("%j", (key, expected) => {
    expect(key).toEqual(expected);
  });

  const prefixOf = (prefix: readonly unknown[], key: readonly unknown[]) => prefix.every((p, i) => key[i] === p);
  it.each([
    [memberKeys.all, memberKeys.directScopes("e1", "u1"), true],
    [memberKeys.data("e1"), memberKeys.directScopes("e1", "u1"), false],
    [roleKeys.list("e1"), roleKeys.resourceGrants("e1", "viewer"), false],
    [roleKeys.all, roleKeys.shopOptions("e1"), true],
    [effectivePermissionKeys.all, effectivePermissionKeys.member("e1", "u1", []), true],
    [adminKeys.all, overviewKeys.of("e1"), true],
    [overviewKeys.all, memberKeys.data("e1"), false],
  ])("invalidating %j reaches %j: %s", (prefix, key, reaches) => {
    expect(prefixOf(prefix, key)).toBe(reaches);
  });
});
