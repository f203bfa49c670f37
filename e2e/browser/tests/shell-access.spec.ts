import { expect, test, type Page } from "@playwright/test";
import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { createServer, type AddressInfo } from "node:net";
import { fileURLToPath } from "node:url";
import { API_BASE, DEMO, sim, signIn } from "./support";

const SIM_DIR = fileURLToPath(new URL("../../../platform-sim", import.meta.url));

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return port;
}

/** A simulator process of this test's own (the suite's shared one must not restart). */
async function startPlatform(port: number): Promise<ChildProcess> {
  const proc = spawn("node", ["--import", "tsx", "src/main.ts"], {
    cwd: SIM_DIR,
    env: { ...process.env, SIM_HOST: "127.0.0.1", SIM_PORT: String(port) },
    stdio: "ignore",
  });
  const up = () =>
    fetch(`http://127.0.0.1:${port}/__sim/info`).then(
      (r) => r.ok,
      () => false,
    );
  await expect.poll(up, { timeout: 30_000 }).toBe(true);
  return proc;
}

async function stopPlatform(proc: ChildProcess): Promise<void> {
  if (proc.exitCode !== null || proc.signalCode !== null) return;
  proc.kill("SIGTERM");
  await once(proc, "exit");
}

/** The page's platform calls go to `base` instead of the suite's simulator. */
async function useFor(page: Page, base: string) {
  await page.route(`${API_BASE}/**`, (route) => route.continue({ url: route.request().url().replace(API_BASE, base) }));
}

test.describe("product access gate", () => {
  test.afterEach(async () => {
    await sim("/grant", { username: "lapsed", granted: false });
  });

  test("a user without the product grant is kept out, and both buttons work", async ({ page }) => {
    await signIn(page, "lapsed", false);
    await expect(page.getByRole("heading", { name: "无法进入此应用" })).toBeVisible({ timeout: 15_000 });
    await expect(page.getByText("当前账号未获授权使用此应用，请联系管理员单独授权。")).toBeVisible();
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeHidden();

    // Granted meanwhile: checking again lets the user in.
    await sim("/grant", { username: "lapsed", granted: true });
    await page.getByRole("button", { name: "重新检查" }).click();
    await expect(page.getByRole("heading", { name: "无法进入此应用" })).toBeHidden({ timeout: 15_000 });
    await page.goto("/");
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible({ timeout: 15_000 });

    // Withdrawn again: the next check (on focus) closes the console; sign out from the gate.
    await sim("/grant", { username: "lapsed", granted: false });
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await expect(page.getByRole("heading", { name: "无法进入此应用" })).toBeVisible({ timeout: 15_000 });
    await page.getByRole("button", { name: "退出当前账号" }).click();
    await expect(page).toHaveURL(/\/login$/, { timeout: 15_000 });
    expect(await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))).toBeNull();
  });

  test("after a platform restart the session expires: sign-in again, then back to the same page", async ({ page }) => {
    const port = await freePort();
    let platform = await startPlatform(port);
    try {
      await useFor(page, `http://127.0.0.1:${port}/api/v1`);
      await signIn(page);
      await page.goto("/code-library");
      await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible({ timeout: 15_000 });

      // The platform restarts: it knows neither the access token nor the refresh token any more.
      await stopPlatform(platform);
      platform = await startPlatform(port);
      await page.evaluate(() => window.dispatchEvent(new Event("focus")));
      await expect(page.getByText("会话已过期，请重新登录")).toBeVisible({ timeout: 15_000 });
      await expect(page).toHaveURL(/\/login$/);
      await expect(page.getByRole("button", { name: "重新检查" })).toHaveCount(0);

      // The form already names the company and the user from the last sign-in.
      await expect(page.getByLabel("用户名", { exact: true })).toHaveValue(DEMO.username);
      await page.getByLabel("密码", { exact: true }).fill(DEMO.password);
      await page.getByRole("button", { name: "登录", exact: true }).click();
      await page.getByRole("button", { name: "不保存" }).click();
      await page.waitForURL((url) => url.pathname === "/code-library", { timeout: 15_000 });
      await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible({ timeout: 15_000 });
    } finally {
      await stopPlatform(platform);
    }
  });
});
