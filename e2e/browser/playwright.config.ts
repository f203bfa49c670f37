import { defineConfig } from "@playwright/test";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const simPort = process.env.SIM_PORT ?? "4391";
const webPort = process.env.WEB_PORT ?? "4392";
const webUrl = process.env.E2E_WEB_URL ?? `http://127.0.0.1:${webPort}`;
const dist = process.env.E2E_DIST ?? `${here}artifacts/dist`;

export default defineConfig({
  testDir: "./tests",
  outputDir: process.env.E2E_ARTIFACTS ? `${process.env.E2E_ARTIFACTS}/test-results` : "./artifacts/test-results",
  fullyParallel: false,
  workers: Number(process.env.E2E_WORKERS ?? 2),
  retries: 0,
  // The longer journeys (several pages, axe scans) take up to about 35 s on a
  // 2-core machine; the bound is for a hang, not for speed.
  timeout: 60_000,
  expect: { timeout: 7_000 },
  globalTimeout: 15 * 60_000,
  reporter: [["list"]],
  use: {
    baseURL: webUrl,
    locale: "zh-CN",
    actionTimeout: 10_000,
    navigationTimeout: 15_000,
    trace: "retain-on-failure",
    screenshot: "only-on-failure",
    launchOptions: {
      // Debian's Chromium; Playwright never downloads a browser here.
      executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
      // Playwright adds --no-sandbox unless the sandbox is asked for: only root needs it off.
      chromiumSandbox: process.getuid?.() !== 0,
      args: [
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--disable-quic",
        "--disable-dev-shm-usage",
      ],
    },
  },
  webServer: [
    {
      command: `node --import tsx src/main.ts`,
      cwd: `${here}../../platform-sim`,
      url: `http://127.0.0.1:${simPort}/__sim/info`,
      env: {
        SIM_HOST: "127.0.0.1",
        SIM_PORT: simPort,
        SIM_SSO_RETURN_ORIGINS: webUrl,
      },
      reuseExistingServer: false,
      timeout: 30_000,
      stdout: "ignore",
      stderr: "pipe",
    },
    {
      command: `node serve.mjs "${dist}" ${webPort}`,
      cwd: here,
      url: `${webUrl}/__health`,
      reuseExistingServer: false,
      timeout: 15_000,
      stdout: "ignore",
      stderr: "pipe",
    },
  ],
});
