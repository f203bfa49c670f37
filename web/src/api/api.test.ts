import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { platformRoot, productCatalogBase, resolveApiBase } from "./config";
import { callJson, callNoContent, getText, jsonBody, path, QuorinApiError, withQuery } from "./endpoint";
import { createClient, KitRequestError } from "./kit";
import { apiUrl, request } from "./request";
import { setCredentialSource } from "./core";
import { startLoopback, type Answer, type Seen } from "../test/loopback";

let next: (seen: Seen) => Answer = () => ({ status: 200, body: "{}" });
let server: Awaited<ReturnType<typeof startLoopback>>;

beforeAll(async () => {
  server = await startLoopback((s) => next(s));
});
afterAll(() => server.close());
beforeEach(() => {
  server.seen.length = 0;
  setCredentialSource(null);
  vi.stubEnv("VITE_API_BASE", `${server.origin}/api/v1`);
  return () => vi.unstubAllEnvs();
});

function signIn() {
  setCredentialSource({ accessToken: () => "tok-1", orgId: () => "org_1" });
}

describe("address rules", () => {
  it.each([
    [{ apiBase: "https://x.example/api/v1" }, {}, "https://x.example/api/v1"],
    [{ apiBaseEnv: "VITE_OTHER_BASE" }, { VITE_OTHER_BASE: "https://o.example/api/v1/" }, "https://o.example/api/v1"],
    [{ apiBaseEnv: "VITE_UNSET_BASE" }, {}, "http://127.0.0.1:4200/api/v1"],
  ])("resolveApiBase(%j)", (options, env, expected) => {
    for (const [k, v] of Object.entries(env)) vi.stubEnv(k, v);
    expect(resolveApiBase(options)).toBe(expected);
  });

  it.each([
    ["http://h:1/api/v1", "http://h:1", "http://h:1/api/v1"],
    ["http://h:1/api/v1/quorin", "http://h:1/api/v1/quorin", "http://h:1/api/v1"],
  ])("roots of %s", (base, root, catalog) => {
    expect(platformRoot(base)).toBe(root);
    expect(productCatalogBase(base)).toBe(catalog);
  });

  it.each([
    ["codes", "/api/v1/codes"],
    ["/codes", "/api/v1/codes"],
  ])("request(%s) reaches %s", async (p, expected) => {
    await request(p);
    expect(server.seen[0]!.url).toBe(expected);
  });

  it("sends absolute URLs unchanged, still authorised", async () => {
    signIn();
    await request(`${server.origin}/elsewhere?x=1`);
    expect(server.seen[0]!.url).toBe("/elsewhere?x=1");
    expect(server.seen[0]!.headers.authorization).toBe("Bearer tok-1");
    expect(server.seen[0]!.headers["x-enterprise-id"]).toBe("org_1");
    expect(apiUrl("https://a.example/b")).toBe("https://a.example/b");
  });

  it("sends no credentials headers without a session, and keeps the caller’s headers", async () => {
    await request("/x", { headers: { "X-Trace": "t" } });
    expect(server.seen[0]!.headers.authorization).toBeUndefined();
    expect(server.seen[0]!.headers["x-enterprise-id"]).toBeUndefined();
    expect(server.seen[0]!.headers["x-trace"]).toBe("t");
  });
});

describe("endpoint helpers", () => {
  it.each([
    [{ status: "active", limit: 0, offset: 20 }, "/q?status=active&limit=0&offset=20"],
    [{ status: "", segment: undefined, batchId: null }, "/q"],
    [{ flag: false, tags: ["a", "", "b c"] }, "/q?flag=false&tags=a&tags=b+c"],
    [{ q: "a&b=c/ü" }, "/q?q=a%26b%3Dc%2F%C3%BC"],
  ])("withQuery(%j)", (query, expected) => {
    expect(withQuery("/q", query)).toBe(expected);
  });

  it("encodes path segments", () => {
    expect(path`/quorin/codes/${"a/b?c"}/scans`).toBe("/quorin/codes/a%2Fb%3Fc/scans");
    expect(path`/quorin/segments/tags/${"p 1"}/${"标签"}`).toBe("/quorin/segments/tags/p%201/%E6%A0%87%E7%AD%BE");
  });

  it("leaves undefined keys out of bodies and sends an explicit null", () => {
    expect(jsonBody({ token: "t", reason: undefined, data: null, zero: 0, empty: "" })).toBe(
      '{"token":"t","data":null,"zero":0,"empty":""}',
    );
  });

  it("posts JSON and returns the parsed answer", async () => {
    signIn();
    next = () => ({ status: 200, body: '{"ok":true}', headers: { "content-type": "application/json" } });
    await expect(callJson("POST", "/quorin/x", { body: { a: 1, b: undefined } })).resolves.toEqual({ ok: true });
    expect(server.seen[0]).toMatchObject({ method: "POST", body: '{"a":1}' });
    expect(server.seen[0]!.headers["content-type"]).toBe("application/json");
  });

  it.each([
    ["long body", 500, "x".repeat(1000), `quorin API 500: ${"x".repeat(200)}`],
    ["platform message", 403, '{"message":"权限不足"}', 'quorin API 403: {"message":"权限不足"}'],
    ["empty body", 404, "", "quorin API 404: "],
  ])("failure with %s", async (_n, status, body, message) => {
    next = () => ({ status, body });
    const error = await callJson("GET", "/x").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(QuorinApiError);
    expect((error as QuorinApiError).message).toBe(message);
    expect((error as QuorinApiError).status).toBe(status);
  });

  it("uses the short form for text and no-body endpoints", async () => {
    next = () => ({ status: 204 });
    await expect(callNoContent("DELETE", "/products/p1")).resolves.toBeUndefined();
    next = () => ({ status: 500, body: "boom" });
    await expect(callNoContent("DELETE", "/products/p1")).rejects.toThrow(/^quorin API 500$/);
    await expect(getText("/quorin/reports/export")).rejects.toThrow(/^quorin API 500$/);
    next = () => ({ status: 200, body: "a,b\n1,2" });
    await expect(getText("/quorin/reports/export")).resolves.toBe("a,b\n1,2");
  });
});

describe("kit client", () => {
  it("calls root + /api/v1 + path with token, organisation and JSON content type", async () => {
    next = () => ({ status: 200, body: '{"id":"u1"}' });
    const call = createClient({
      baseUrl: `${server.origin}/`,
      tokenProvider: async () => "kt",
      orgIdProvider: () => "o9",
    });
    await expect(call("/users/me", { method: "POST", body: "{}" })).resolves.toEqual({ id: "u1" });
    expect(server.seen[0]).toMatchObject({ url: "/api/v1/users/me", method: "POST" });
    expect(server.seen[0]!.headers).toMatchObject({
      authorization: "Bearer kt",
      "x-enterprise-id": "o9",
      "content-type": "application/json",
    });
  });

  it("treats failing providers as none and leaves multipart alone", async () => {
    next = () => ({ status: 200, body: "{}" });
    const call = createClient({
      baseUrl: server.origin,
      tokenProvider: async () => {
        throw new Error("no");
      },
      orgIdProvider: () => {
        throw new Error("no");
      },
    });
    await call("/users/me");
    expect(server.seen[0]!.headers.authorization).toBeUndefined();
    expect(server.seen[0]!.headers["x-enterprise-id"]).toBeUndefined();

    // jsdom's FormData cannot travel through Node's fetch: look at what the client hands to fetch.
    const spy = vi.spyOn(globalThis, "fetch").mockImplementation(async () => new Response("{}"));
    await call("/users/me/avatar", { method: "POST", body: new FormData() });
    expect(new Headers(spy.mock.calls[0]![1]?.headers).has("content-type")).toBe(false);
    await call("/users/me", { method: "PATCH", body: "x", headers: { "Content-Type": "text/plain" } });
    expect(new Headers(spy.mock.calls[1]![1]?.headers).get("content-type")).toBe("text/plain");
  });

  it("resolves 204 to nothing and raises structured errors", async () => {
    const call = createClient({ baseUrl: server.origin });
    next = () => ({ status: 204 });
    await expect(call("/notifications/read-all", { method: "POST" })).resolves.toBeUndefined();

    next = () => ({ status: 404, body: '{"message":"未找到"}' });
    const e = (await call("/users/me").catch((x: unknown) => x)) as KitRequestError;
    expect(e).toBeInstanceOf(KitRequestError);
    expect(e.status).toBe(404);
    expect(e.responseBody).toEqual({ message: "未找到" });
    expect(e.message).toBe('API 404 /users/me: {"message":"未找到"}');

    next = () => ({ status: 502, body: "bad gateway" });
    const f = (await call("/users/me").catch((x: unknown) => x)) as KitRequestError;
    expect(f.responseBody).toBeUndefined();
    expect(f.message).toBe("API 502 /users/me: bad gateway");

    next = () => ({ status: 503 });
    const g = (await call("/users/me").catch((x: unknown) => x)) as KitRequestError;
    expect(g.message).toBe("API 503 /users/me: Service Unavailable");
  });
});
