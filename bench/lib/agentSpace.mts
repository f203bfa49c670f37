// Shared set-up of the assistant-space benchmarks: the platform simulator
// (with its stand-in agent gateway), the console built for it, Chromium with
// the desktop bridge and runtime stand-ins of the browser suite, signed in
// and on /agent with the gateway open; and a main-thread long-task recorder.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import type { Browser, Page } from "@playwright/test";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const web = join(repo, "web");
const simDir = join(repo, "platform-sim");
const DEMO = {
  company: process.env.SIM_DEMO_COMPANY || "demo",
  user: process.env.SIM_DEMO_USER || "admin",
  password: process.env.SIM_DEMO_PASSWORD || "demo1234",
};

export interface Space {
  page: Page;
  simUrl: string;
  /** POST to a simulator test route. */
  sim(path: string, body: unknown): Promise<unknown>;
  /** Starts recording main-thread long tasks (over 50 ms); returns a reader of those since. */
  longTasks(): Promise<() => Promise<{ count: number; longest: number; total: number }>>;
  close(): Promise<void>;
}

export async function openSpace(name: string): Promise<Space> {
  const log = (...a: unknown[]) => console.log(`[bench/${name}]`, ...a);
  const fail = (msg: string): never => {
    console.error(`[bench/${name}] ${msg}`);
    process.exit(1);
  };
  for (const dir of [web, simDir])
    if (!existsSync(join(dir, "node_modules"))) fail(`${dir}/node_modules missing: run scripts/bootstrap first`);
  const pwDir = [process.env.PLAYWRIGHT_CORE_DIR, join(repo, "e2e/browser/node_modules/playwright-core")]
    .filter((d): d is string => !!d)
    .find((d) => existsSync(d));
  if (!pwDir) fail("playwright-core not installed (e2e/browser): run scripts/bootstrap first");
  const chromiumPath =
    process.env.CHROMIUM || ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => existsSync(p));
  if (!chromiumPath) fail("Chromium not found: install Debian's chromium or set CHROMIUM");

  const work = mkdtempSync(join(tmpdir(), `bench-${name}-`));
  const children: ChildProcess[] = [];
  process.on("exit", () => {
    for (const c of children) if (c.exitCode === null) c.kill("SIGTERM");
    rmSync(work, { recursive: true, force: true });
  });
  process.on("SIGINT", () => process.exit(130));

  const freePort = () =>
    new Promise<number>((ok) => {
      const s = createServer();
      s.listen(0, "127.0.0.1", () => {
        const { port } = s.address() as AddressInfo;
        s.close(() => ok(port));
      });
    });

  // 1. The simulator and its gateway.
  const simPort = Number(process.env.BENCH_SIM_PORT) || (await freePort());
  const simUrl = `http://127.0.0.1:${simPort}`;
  const apiBase = `${simUrl}/api/v1`;
  const sim = spawn(process.execPath, ["--import", "tsx", "src/main.ts"], {
    cwd: simDir,
    env: { ...process.env, SIM_HOST: "127.0.0.1", SIM_PORT: String(simPort) },
    stdio: ["ignore", "ignore", "inherit"],
  });
  children.push(sim);
  for (let i = 0; ; i++) {
    try {
      if ((await fetch(`${simUrl}/healthz`)).ok) break;
    } catch {
      // not up yet
    }
    if (i > 150) fail("simulator did not start");
    await new Promise((r) => setTimeout(r, 200));
  }

  // 2. The console, built for this simulator.
  // BENCH_DIST names a console already built for this simulator's port (repeat runs).
  const dist = process.env.BENCH_DIST || join(work, "dist");
  if (!process.env.BENCH_DIST || !existsSync(join(dist, "index.html"))) log("building the console…");
  const build =
    process.env.BENCH_DIST && existsSync(join(dist, "index.html"))
      ? { status: 0 }
      : spawnSync(
          process.execPath,
          [
            join(web, "node_modules/vite/bin/vite.js"),
            "build",
            "--outDir",
            dist,
            "--emptyOutDir",
            "--logLevel",
            "error",
          ],
          { cwd: web, env: { ...process.env, VITE_API_BASE: apiBase }, stdio: ["ignore", "inherit", "inherit"] },
        );
  if (build.status !== 0) fail("console build failed");
  const MIME: Record<string, string> = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".css": "text/css",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".woff2": "font/woff2",
  };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    let file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file) || statSync(file).isDirectory()) file = join(dist, "index.html");
    res.writeHead(200, { "Content-Type": MIME[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const webUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  // 3. Chromium with the bridge and runtime stand-ins, signed in, on /agent.
  process.env.E2E_API_BASE = apiBase;
  const { installFakeBridge } = await import("../../web/src/test/fakeBridge.ts");
  const { runtimeStandIn } = await import("../../e2e/browser/tests/support/agent-runtime.ts");
  const pw = (await import(pathToFileURL(join(pwDir!, "index.mjs")).href)) as {
    chromium: { launch(o: unknown): Promise<Browser> };
  };
  const args = [
    "--disable-background-networking",
    "--disable-component-update",
    "--no-first-run",
    "--disable-dev-shm-usage",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await pw.chromium.launch({ executablePath: chromiumPath, args });
  const context = await browser.newContext({
    viewport: { width: 1440, height: 1000 },
    locale: "zh-CN",
    baseURL: webUrl,
  });
  const page = await context.newPage();
  // tsx keeps function names with a helper the page lacks: give it one first.
  await page.addInitScript("globalThis.__name = globalThis.__name || ((f) => f);");
  await page.addInitScript(installFakeBridge, { persistKey: "bench-fake-native" });
  await page.addInitScript(runtimeStandIn, { gateway: `${simUrl.replace(/^http/, "ws")}/openclaw/gateway` });
  await page.goto("/login");
  await page.getByLabel("公司名称", { exact: true }).fill(DEMO.company);
  await page.getByLabel("用户名", { exact: true }).fill(DEMO.user);
  await page.getByLabel("密码", { exact: true }).fill(DEMO.password);
  await page.getByRole("button", { name: "登录", exact: true }).click();
  const dontSave = page.getByRole("button", { name: "不保存" });
  const menu = page.getByRole("button", { name: "用户菜单" });
  await dontSave.or(menu).first().waitFor({ timeout: 30_000 });
  if (await dontSave.isVisible()) await dontSave.click();
  await menu.waitFor({ timeout: 30_000 });

  const simPost = async (path: string, body: unknown) => {
    const r = await fetch(`${simUrl}/__sim${path}`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!r.ok) fail(`${path}: ${r.status} ${await r.text()}`);
    return r.json();
  };

  return {
    page,
    simUrl,
    sim: simPost,
    async longTasks() {
      const since = await page.evaluate(() => {
        const w = window as unknown as { __longTasks?: { start: number; duration: number }[] };
        if (!w.__longTasks) {
          w.__longTasks = [];
          new PerformanceObserver((list) => {
            for (const e of list.getEntries()) w.__longTasks!.push({ start: e.startTime, duration: e.duration });
          }).observe({ type: "longtask", buffered: false });
        }
        return performance.now();
      });
      return async () => {
        const tasks = await page.evaluate(
          (t) =>
            (window as unknown as { __longTasks: { start: number; duration: number }[] }).__longTasks.filter(
              (x) => x.start >= t,
            ),
          since,
        );
        return {
          count: tasks.length,
          longest: tasks.reduce((m, x) => Math.max(m, x.duration), 0),
          total: tasks.reduce((n, x) => n + x.duration, 0),
        };
      };
    },
    async close() {
      await browser.close();
      server.close();
    },
  };
}

/** "longest main-thread task" as the benches print it. */
export function taskLine(t: { count: number; longest: number }, goalMs = 50): string {
  const longest = t.longest === 0 ? "< 50 ms (no long task)" : `${t.longest.toFixed(0)} ms (${t.count} long tasks)`;
  return `${longest.padEnd(28)} goal ≤ ${goalMs} ms: ${t.longest <= goalMs ? "met" : "missed"}   ratio ${(Math.max(t.longest, 50) / goalMs).toFixed(2)}`;
}
