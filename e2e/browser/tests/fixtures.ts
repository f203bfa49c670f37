// Shared fixtures for the browser suite. Page helpers add their own spec files
// next to this one and import `test`/`expect` from here.
import { test as base, expect, type Locator, type Page } from "@playwright/test";
import AxeBuilder from "@axe-core/playwright";
import {
  installFakeBridge,
  type FakeNativeControl,
  type FakeNativeState,
  type InstallOptions,
} from "../../../web/src/test/fakeBridge.ts";

export const API_BASE = process.env.E2E_API_BASE ?? "http://127.0.0.1:4391/api/v1";
export const SIM_URL = API_BASE.replace(/\/api\/v1$/, "");
/** The simulator's printed demo defaults. */
export const DEMO = { company: "demo", username: "admin", password: "demo1234" };

/** localStorage key under which the fake native session survives page loads. */
export const FAKE_NATIVE_KEY = "__e2e_fake_native__";

export interface FakeNative {
  /** Installs the fake desktop bridge before any page script runs (on every load). */
  install(state?: Partial<FakeNativeState>): Promise<void>;
  state(): Promise<FakeNativeState>;
  /** Runs a method of the fake's control object inside the page. */
  call<K extends keyof FakeNativeControl>(method: K, ...args: unknown[]): Promise<void>;
}

export interface Fixtures {
  native: FakeNative;
  signIn(page: Page, who?: Partial<typeof DEMO>): Promise<void>;
  fillLogin(page: Page, who?: Partial<typeof DEMO>): Promise<void>;
  axe(page: Page): Promise<AxeBuilder>;
}

export async function fillLogin(page: Page, who: Partial<typeof DEMO> = {}) {
  const { company, username, password } = { ...DEMO, ...who };
  const companyField = page.getByLabel("公司名称", { exact: true });
  await companyField.fill(company);
  await page.getByLabel("用户名", { exact: true }).fill(username);
  await page.getByLabel("密码", { exact: true }).fill(password);
}

export const test = base.extend<Fixtures>({
  native: async ({ page }, use) => {
    const native: FakeNative = {
      async install(state) {
        const options: InstallOptions = { persistKey: FAKE_NATIVE_KEY, state };
        await page.addInitScript(installFakeBridge, options);
      },
      state: () =>
        page.evaluate(
          (key) => JSON.parse(window.localStorage.getItem(key) ?? "null") as FakeNativeState,
          FAKE_NATIVE_KEY,
        ),
      async call(method, ...args) {
        await page.evaluate(
          ([m, a]) => {
            const control = (window as unknown as { __FAKE_NATIVE__: Record<string, (...x: unknown[]) => unknown> })
              .__FAKE_NATIVE__;
            control[m as string](...(a as unknown[]));
          },
          [method, args] as const,
        );
      },
    };
    await use(native);
  },
  fillLogin: async ({}, use) => {
    await use(fillLogin);
  },
  signIn: async ({}, use) => {
    await use(async (page, who) => {
      await page.goto("/login");
      await fillLogin(page, who);
      await page.getByRole("button", { name: "登录", exact: true }).click();
      await page.getByRole("button", { name: "不保存" }).click();
      await page.waitForURL((url) => !url.pathname.startsWith("/login"));
      // The full page load after sign-in has finished once the console's own chrome is up.
      await expect(page.getByRole("button", { name: "用户菜单" })).toBeVisible();
    });
  },
  axe: async ({}, use) => {
    await use(async (page) => new AxeBuilder({ page }).withTags(["wcag2a", "wcag2aa"]));
  },
});

/**
 * Picks an item of a table row's action menu. A list may redraw right after
 * it loads (a late answer replaces its rows), which can swallow the first
 * press on the menu button, so the menu is opened until the item shows.
 */
export async function chooseRowAction(page: Page, row: Locator, item: string) {
  await expect(async () => {
    await row.getByRole("button", { name: "行操作" }).click();
    await expect(page.getByRole("menuitem", { name: item })).toBeVisible({ timeout: 1500 });
  }).toPass({ timeout: 10_000 });
  await page.getByRole("menuitem", { name: item }).click();
}

export { expect };
