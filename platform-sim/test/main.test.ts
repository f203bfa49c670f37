import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { fileURLToPath } from "node:url";
import { describe, test } from "node:test";
import { createApp } from "../src/app.ts";
import { enterpriseState } from "../src/enterprise-state.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

const root = fileURLToPath(new URL("..", import.meta.url));

describe("npm start", () => {
  test("prints its address and demo credentials, serves, logs no token, stops on SIGTERM", async (t) => {
    const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts"], {
      cwd: root,
      env: {
        ...process.env,
        SIM_PORT: "0",
        SIM_LOG: "1",
        SIM_DEMO_PASSWORD: "Pw-for-test-1",
        SIM_DEMO_COMPANY: "testco",
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    t.after(() => {
      if (child.exitCode === null) child.kill("SIGKILL");
    });
    let out = "";
    child.stdout.setEncoding("utf8").on("data", (d: string) => (out += d));
    child.stderr.setEncoding("utf8").on("data", (d: string) => (out += d));

    const deadline = Date.now() + 20_000;
    let port: number | undefined;
    while (port === undefined) {
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+) \(API base http:\/\/127\.0\.0\.1:\d+\/api\/v1\)/.exec(out);
      if (m && out.includes("other demo users")) port = Number(m[1]);
      else if (Date.now() > deadline || child.exitCode !== null) assert.fail(`no start-up line: ${out}`);
      else await new Promise((r) => setTimeout(r, 50));
    }
    assert.notEqual(port, 0);
    assert.match(out, /company "testco", user "admin", password "Pw-for-test-1"/);

    const base = `http://127.0.0.1:${port}`;
    const login = await fetch(`${base}/api/v1/auth/headless-login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        companyName: "testco",
        username: "admin",
        password: "Pw-for-test-1",
        productId: "quorin",
      }),
    });
    assert.equal(login.status, 200);
    const set = (await login.json()) as { access_token: string; refresh_token: string };
    const stream = await fetch(`${base}/api/v1/notifications/stream?access_token=${set.access_token}`);
    assert.equal(stream.status, 200);
    await stream.body!.cancel();
    await fetch(`${base}/api/v1/auth/refresh`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ refreshToken: set.refresh_token }),
    });
    await new Promise((r) => setTimeout(r, 100));

    child.kill("SIGTERM");
    const [code] = await once(child, "exit");
    assert.equal(code, 0);
    assert.match(out, /POST \/api\/v1\/auth\/headless-login 200/);
    assert.match(out, /GET \/api\/v1\/notifications\/stream 200/);
    for (const secret of [set.access_token, set.refresh_token, set.access_token.split(".")[1]!]) {
      assert.equal(out.includes(secret), false, "a token reached the log");
    }
  });
});

describe("seed", () => {
  const snapshot = (sim: ReturnType<typeof createApp>) =>
    JSON.stringify({
      users: [...sim.store.core.users.values()],
      memberships: sim.store.core.memberships,
      notifications: sim.store.core.notifications,
    });

  test("same seed and clock give identical data; another seed differs; reset restores", async () => {
    const now = () => Date.UTC(2024, 0, 1);
    const a = createApp({ now, seed: 7 });
    const b = createApp({ now, seed: 7 });
    const c = createApp({ now, seed: 8 });
    assert.equal(snapshot(a), snapshot(b));
    assert.notEqual(snapshot(a), snapshot(c));

    const sim = testSim({ seed: 7 });
    const before = snapshot(sim);
    const token = (await sim.signIn()).access_token;
    await sim.call("POST", "/notifications/read-all", { token });
    assert.notEqual(snapshot(sim), before);
    assert.equal((await sim.call("POST", "/__sim/reset", { body: {} })).status, 200);
    assert.equal(snapshot(sim), before);
  });

  test("per-enterprise state: seeded, empty elsewhere, re-seeded by a reset, seeded after what it reads", async () => {
    const base = enterpriseState("test-base", {
      empty: () => ({ n: 0, items: [] as number[] }),
      seed: (s) => ({
        orgs: { [SEED_IDS.demoOrg]: { n: s.prng.int(1, 1_000_000), items: [] as number[] } },
        index: "i",
      }),
    });
    // Seeds from the other state's seeded value: it must be seeded first, also after a reset.
    const derived = enterpriseState("test-derived", {
      empty: () => -1,
      seed: (_s, ctx) => ({ orgs: { [SEED_IDS.demoOrg]: base.of(ctx, SEED_IDS.demoOrg).items.length } }),
      after: [base],
    });
    const sim = testSim();
    derived.register(sim.ctx);
    const first = base.of(sim.ctx, SEED_IDS.demoOrg).n;
    assert.equal(base.seedIndex(sim.ctx), "i");
    assert.throws(() => derived.seedIndex(sim.ctx), /no index/);
    base.of(sim.ctx, SEED_IDS.demoOrg).items.push(1);
    base.of(sim.ctx, "org_other").items.push(2);
    assert.deepEqual(base.of(sim.ctx, "org_other"), { n: 0, items: [2] });
    assert.equal(derived.of(sim.ctx, "org_other"), -1);

    // Another app has values of its own.
    const other = testSim();
    assert.deepEqual(base.of(other.ctx, SEED_IDS.demoOrg), { n: first, items: [] });

    base.of(sim.ctx, SEED_IDS.demoOrg).items.push(3);
    sim.store.reset();
    assert.deepEqual(base.of(sim.ctx, SEED_IDS.demoOrg), { n: first, items: [] });
    assert.deepEqual(base.of(sim.ctx, "org_other"), { n: 0, items: [] });
    assert.equal(derived.of(sim.ctx, SEED_IDS.demoOrg), 0);
    assert.throws(() => sim.store.slice("test-base", () => 0), /registered twice/);
  });
});
