// Refusals the simulator must make whoever asks: the product's routes for
// accounts without its grant, and the test router for callers that are not
// local tools or the console's own pages.
import { serve } from "@hono/node-server";
import assert from "node:assert/strict";
import type { AddressInfo } from "node:net";
import { networkInterfaces } from "node:os";
import { describe, test, type TestContext } from "node:test";
import { createApp } from "../src/app.ts";
import { testSim } from "../src/testing.ts";

describe("the product grant on /quorin/*", () => {
  // Reads and writes of several families; the writes are ones the admin may make.
  const ROUTES: Array<[string, string, unknown?]> = [
    ["GET", "/quorin/codes/batches"],
    ["GET", "/quorin/codes/segments"],
    ["GET", "/quorin/reports/overview"],
    ["GET", "/quorin/suppression"],
    ["GET", "/quorin/risk/events"],
    ["GET", "/quorin/audit-panel/anomalies"],
    ["POST", "/quorin/codes/batch", { segmentPrefix: "C3", count: 1, idempotencyKey: "grant-test" }],
    ["POST", "/quorin/suppression/opt-out", { email: "grant@example.com" }],
  ];

  test("accounts without it are refused on every route, as the access check refuses them", async () => {
    const sim = testSim();
    const refused = async (token: string, who: string) => {
      for (const [method, path, body] of ROUTES) {
        const r = await sim.call(method, path, { token, body });
        assert.equal(r.status, 403, `${who}: ${method} ${path}`);
        assert.deepEqual(r.json, { message: "当前账号未获授权使用此应用", productId: "quorin", authorized: false });
      }
    };
    // No grant at all; a grant withdrawn while its scopes stay; the admin's withdrawn after sign-in.
    await refused((await sim.signIn("outsider")).access_token, "outsider");
    await refused((await sim.signIn("lapsed")).access_token, "lapsed");
    const admin = (await sim.signIn()).access_token;
    await sim.call("POST", "/__sim/grant", { body: { username: "admin", granted: false } });
    await refused(admin, "admin without the grant");

    // Given back, the same token reads and writes again.
    await sim.call("POST", "/__sim/grant", { body: { username: "admin", granted: true } });
    for (const [method, path, body] of ROUTES) {
      const r = await sim.call(method, path, { token: admin, body });
      assert.ok(r.status < 300, `admin: ${method} ${path}: ${r.status}`);
    }
  });

  test("the shell's own routes still answer without it", async () => {
    const sim = testSim();
    const token = (await sim.signIn("lapsed")).access_token;
    for (const path of ["/users/me", "/notifications", "/platform/release-train/current"]) {
      assert.equal((await sim.call("GET", path, { token })).status, 200, path);
    }
    assert.equal((await sim.call("GET", "/platform/products/quorin/access", { token })).status, 403);
  });
});

describe("the /__sim/ test router", () => {
  test("answers local tools and the console's own origins, refuses other browser pages", async () => {
    const sim = testSim({ testRouteOrigins: ["http://127.0.0.1:4392"] });
    const cases: Array<[Record<string, string>, number]> = [
      [{}, 200],
      [{ Origin: "quorin://localhost" }, 200],
      [{ Origin: "http://127.0.0.1:5113" }, 200],
      [{ Origin: "http://127.0.0.1:4392" }, 200],
      [{ "Sec-Fetch-Site": "none" }, 200],
      [{ "Sec-Fetch-Site": "same-origin" }, 200],
      [{ Origin: "https://evil.example" }, 403],
      [{ Origin: "null" }, 403],
      [{ Origin: "http://127.0.0.1:4392.evil.example" }, 403],
      [{ Origin: "quorin://localhost.evil.example" }, 403],
      [{ Origin: "http://localhost:4393" }, 403],
      [{ Origin: "" }, 403],
      // A page elsewhere sends no Origin on a plain GET or a navigation, but its fetch metadata says where it is.
      [{ "Sec-Fetch-Site": "cross-site" }, 403],
      [{ "Sec-Fetch-Site": "same-site" }, 403],
    ];
    for (const [headers, status] of cases) {
      for (const [method, path] of [
        ["GET", "/__sim/info"],
        ["GET", "/__sim/codes/seed"],
      ] as const) {
        const r = await sim.call(method, path, { headers });
        assert.equal(r.status, status, `${method} ${path} ${JSON.stringify(headers)}`);
      }
    }

    // A refused write changes nothing.
    const grant = (headers: Record<string, string>) =>
      sim.call("POST", "/__sim/grant", { headers, body: { username: "admin", granted: false } });
    assert.equal((await grant({ Origin: "https://evil.example" })).status, 403);
    assert.equal((await grant({ "Sec-Fetch-Site": "cross-site", "Content-Type": "text/plain" })).status, 403);
    const admin = (await sim.signIn()).access_token;
    assert.equal((await sim.call("GET", "/platform/products/quorin/access", { token: admin })).status, 200);

    // The platform's own API keeps answering any origin.
    const api = await sim.call("GET", "/users/me", { token: admin, headers: { Origin: "https://evil.example" } });
    assert.equal(api.status, 200);
  });

  async function listen(t: TestContext, hostname: string) {
    const sim = createApp({ now: () => Date.UTC(2024, 5, 12) });
    const server = serve({ fetch: sim.app.fetch, hostname, port: 0 });
    await new Promise<void>((resolve) => server.once("listening", () => resolve()));
    t.after(() => new Promise<void>((resolve) => server.close(() => resolve())));
    return (server.address() as AddressInfo).port;
  }

  test("over a real socket: loopback callers naming this machine only", async (t) => {
    const port = await listen(t, "127.0.0.1");
    const hosts: Array<[string, number]> = [
      [`127.0.0.1:${port}`, 200],
      [`localhost:${port}`, 200],
      [`127.0.0.2:${port}`, 200],
      // A page that rebinds its own name to 127.0.0.1 reaches us with its name as Host.
      [`evil.example:${port}`, 403],
      [`127.0.0.1.nip.io:${port}`, 403],
      [`localhost.evil.example:${port}`, 403],
    ];
    for (const [host, status] of hosts) {
      const r = await fetchWithHost(`http://127.0.0.1:${port}/__sim/info`, host);
      assert.equal(r, status, host);
    }
  });

  test("over a real socket: refuses a caller from another address", async (t) => {
    const address = Object.values(networkInterfaces())
      .flat()
      .find((i) => i && i.family === "IPv4" && !i.internal)?.address;
    if (!address) return t.skip("no non-loopback IPv4 address on this machine");
    const port = await listen(t, "0.0.0.0");
    const r = await fetch(`http://${address}:${port}/__sim/info`);
    assert.equal(r.status, 403);
    // The platform API stays reachable from there.
    assert.equal((await fetch(`http://${address}:${port}/healthz`)).status, 200);
    assert.equal((await fetch(`http://127.0.0.1:${port}/__sim/info`)).status, 200);
  });
});

/** A GET with a given Host header (fetch does not let one set it). */
async function fetchWithHost(url: string, host: string): Promise<number> {
  const { request } = await import("node:http");
  return new Promise((resolve, reject) => {
    const req = request(url, { headers: { Host: host } }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on("error", reject);
    req.end();
  });
}
