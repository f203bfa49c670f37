// The suite's `test`: Playwright's, with the fake desktop bridge, sign-in and
// accessibility checks as fixtures.
import { test as base, expect, type Page } from "@playwright/test";
import AxeBuilder from "@axe-core/playwright";
import {
  installFakeBridge,
  type FakeNativeControl,
  type FakeNativeState,
  type InstallOptions,
} from "../../../../web/src/test/fakeBridge.ts";
import { fillLogin, signIn } from "./sign-in.ts";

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
  signIn: typeof signIn;
  fillLogin: typeof fillLogin;
  axe(page: Page): Promise<AxeBuilder>;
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
    await use(signIn);
  },
  axe: async ({}, use) => {
    await use(async (page) => new AxeBuilder({ page }).withTags(["wcag2a", "wcag2aa"]));
  },
});

export { expect };
