import assert from "node:assert/strict";
import { serve } from "@hono/node-server";
import type { AddressInfo } from "node:net";
import { describe, test } from "node:test";
import { createApp } from "../src/app.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

async function adminSim() {
  const sim = testSim();
  const token = (await sim.signIn()).access_token;
  const call = (method: string, path: string, body?: unknown) => sim.call(method, path, { token, body });
  return { sim, token, call };
}

describe("notifications", () => {
  test("list: newest first, default limit 20, counts and filters", async () => {
    const { call } = await adminSim();
    const all = await call("GET", "/notifications?limit=100");
    assert.equal(all.status, 200);
    assert.equal(all.json.total, 14);
    assert.equal(all.json.unread, 5);
    const times = all.json.data.map((n: any) => n.createdAt);
    assert.deepEqual(times, [...times].sort().reverse());
    const n = all.json.data[0];
    for (const key of ["id", "title", "body", "createdAt", "isRead", "severity", "type"]) assert.ok(key in n, key);
    assert.equal("userId" in n, false);

    const first = await call("GET", "/notifications?limit=3");
    assert.equal(first.json.data.length, 3);
    assert.equal(first.json.total, 14);
    assert.equal((await call("GET", "/notifications")).json.data.length, 14);

    const unread = await call("GET", "/notifications?unread=true");
    assert.equal(unread.json.total, 5);
    assert.ok(unread.json.data.every((x: any) => !x.isRead));

    const risk = await call("GET", "/notifications?category=risk");
    assert.ok(risk.json.data.every((x: any) => x.category === "risk"));
    assert.equal((await call("GET", "/notifications?limit=abc")).status, 400);
    assert.equal((await call("GET", "/notifications?limit=0")).status, 400);
  });

  test("read, read-all, delete and clear keep the unread count right", async () => {
    const { call } = await adminSim();
    const count = async () => (await call("GET", "/notifications/unread-count")).json.count;
    assert.equal(await count(), 5);

    const unread = (await call("GET", "/notifications?unread=true")).json.data;
    const read = await call("PATCH", `/notifications/${unread[0].id}/read`);
    assert.equal(read.status, 200);
    assert.equal(read.json.isRead, true);
    assert.equal(await count(), 4);
    // Reading twice changes nothing.
    await call("PATCH", `/notifications/${unread[0].id}/read`);
    assert.equal(await count(), 4);

    assert.equal((await call("DELETE", `/notifications/${unread[1].id}`)).status, 204);
    assert.equal(await count(), 3);
    assert.equal((await call("DELETE", `/notifications/${unread[1].id}`)).status, 404);
    assert.equal((await call("PATCH", "/notifications/ntf_missing/read")).status, 404);

    const cleared = await call("DELETE", "/notifications/clear?onlyRead=true");
    assert.equal(cleared.status, 200);
    assert.equal(cleared.json.unread, 3);
    const left = (await call("GET", "/notifications?limit=100")).json;
    assert.equal(left.total, 3);
    assert.ok(left.data.every((x: any) => !x.isRead));

    const all = await call("POST", "/notifications/read-all");
    assert.equal(all.json.updated, 3);
    assert.equal(await count(), 0);
    assert.equal((await call("DELETE", "/notifications/clear")).json.deleted, 3);
    assert.equal((await call("GET", "/notifications")).json.total, 0);
  });

  test("members see and change only their own notifications", async () => {
    const { sim, call } = await adminSim();
    const operator = (await sim.signIn("operator")).access_token;
    const adminIds = (await call("GET", "/notifications?limit=100")).json.data.map((n: any) => n.id);
    const theirs = await sim.call("GET", "/notifications?limit=100", { token: operator });
    assert.equal(theirs.json.total, 4);
    assert.ok(theirs.json.data.every((n: any) => !adminIds.includes(n.id)));
    assert.equal((await sim.call("PATCH", `/notifications/${adminIds[0]}/read`, { token: operator })).status, 404);
    assert.equal((await sim.call("DELETE", `/notifications/${adminIds[0]}`, { token: operator })).status, 404);
    await sim.call("DELETE", "/notifications/clear", { token: operator });
    assert.equal((await call("GET", "/notifications")).json.total, 14);
  });

  test("the test router pushes a notification to a member", async () => {
    const { sim, call } = await adminSim();
    const r = await sim.call("POST", "/__sim/notify", {
      body: {
        username: "admin",
        title: "新预警",
        body: "第二行\n第三行",
        severity: "critical",
        category: "risk",
        data: { link: "/antiforgery" },
      },
    });
    assert.equal(r.status, 200);
    const top = (await call("GET", "/notifications?limit=1")).json;
    assert.equal(top.data[0].id, r.json.notification.id);
    assert.equal(top.data[0].title, "新预警");
    assert.deepEqual(top.data[0].data, { link: "/antiforgery" });
    assert.equal(top.unread, 6);
    const bad = await sim.call("POST", "/__sim/notify", { body: { severity: "loud" } });
    assert.equal(bad.status, 400);
  });

  test("the test router can be switched off", async () => {
    const sim = testSim({ simRoutes: false });
    assert.equal((await sim.call("POST", "/__sim/notify", { body: {} })).status, 404);
  });
});

/** Reads SSE `data:` messages from a streaming response. */
function sseReader(res: Response) {
  const reader = res.body!.getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  return {
    async next(timeoutMs = 3000): Promise<any> {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const sep = buffer.indexOf("\n\n");
        if (sep >= 0) {
          const block = buffer.slice(0, sep);
          buffer = buffer.slice(sep + 2);
          const data = block
            .split("\n")
            .filter((l) => l.startsWith("data:"))
            .map((l) => l.slice(5).trim())
            .join("\n");
          if (data) return JSON.parse(data);
          continue;
        }
        const left = deadline - Date.now();
        if (left <= 0) throw new Error("no stream message in time");
        let timer: NodeJS.Timeout | undefined;
        const chunk = await Promise.race([
          reader.read(),
          new Promise<never>((_, rej) => {
            timer = setTimeout(() => rej(new Error("no stream message in time")), left);
          }),
        ]).finally(() => clearTimeout(timer));
        if (chunk.done) throw new Error("stream ended");
        buffer += decoder.decode(chunk.value, { stream: true });
      }
    },
    cancel: () => reader.cancel(),
  };
}

describe("notification stream over a real socket", () => {
  test("delivers with access_token in the query; refuses without a valid token", async (t) => {
    const sim = createApp({ streamHeartbeatSeconds: 1 });
    const server = serve({ fetch: sim.app.fetch, hostname: "127.0.0.1", port: 0 });
    await new Promise<void>((resolve) => server.once("listening", () => resolve()));
    t.after(
      () =>
        new Promise<void>((resolve) => {
          (server as unknown as { closeAllConnections(): void }).closeAllConnections();
          server.close(() => resolve());
        }),
    );
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

    const login = await fetch(`${base}/api/v1/auth/headless-login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ companyName: "demo", username: "admin", password: "demo1234", productId: "quorin" }),
    });
    const { access_token: token } = (await login.json()) as { access_token: string };

    for (const q of ["", "?access_token=forged.token.here"]) {
      const refused = await fetch(`${base}/api/v1/notifications/stream${q}`);
      assert.equal(refused.status, 401, q);
      assert.equal(typeof ((await refused.json()) as { message: unknown }).message, "string");
    }

    const res = await fetch(`${base}/api/v1/notifications/stream?access_token=${encodeURIComponent(token)}`, {
      headers: { Accept: "text/event-stream", Origin: "quorin://localhost" },
    });
    assert.equal(res.status, 200);
    assert.match(res.headers.get("content-type") ?? "", /^text\/event-stream/);
    assert.equal(res.headers.get("access-control-allow-origin"), "quorin://localhost");
    const stream = sseReader(res);
    assert.deepEqual(await stream.next(), { kind: "unread", payload: { count: 5 } });

    const pushed = await fetch(`${base}/__sim/notify`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ userId: SEED_IDS.admin, title: "实时通知", severity: "warning" }),
    });
    assert.equal(((await pushed.json()) as { delivered: number }).delivered, 1);
    const msg = await stream.next();
    assert.equal(msg.kind, "notification");
    assert.equal(msg.payload.title, "实时通知");
    assert.equal(msg.payload.isRead, false);
    assert.deepEqual(await stream.next(), { kind: "unread", payload: { count: 6 } });

    // Marking read elsewhere updates the open stream's count.
    await fetch(`${base}/api/v1/notifications/${msg.payload.id}/read`, {
      method: "PATCH",
      headers: { Authorization: `Bearer ${token}` },
    });
    assert.deepEqual(await stream.next(), { kind: "unread", payload: { count: 5 } });

    // Closing the stream unsubscribes it.
    await stream.cancel();
    const deadline = Date.now() + 3000;
    while (sim.ctx.bus.subscriberCount(SEED_IDS.admin, SEED_IDS.demoOrg) > 0 && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 20));
    }
    assert.equal(sim.ctx.bus.subscriberCount(SEED_IDS.admin, SEED_IDS.demoOrg), 0);
  });
});
