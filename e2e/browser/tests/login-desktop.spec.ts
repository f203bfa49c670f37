// The same flows inside a (fake) desktop shell: the page talks to the native
// session through window.__PELKOR_BRIDGE__, injected before any page script.
import { expect, test } from "./support";

test.describe("sign-in inside the desktop shell", () => {
  test.beforeEach(async ({ native }) => {
    await native.install();
  });

  test("a sign-in is written to the native session without a guard", async ({ page, native, signIn }) => {
    await signIn(page);
    const state = await native.state();
    const writes = state.calls.filter((c) => c.command === "write_session_credential");
    expect(writes).toHaveLength(1);
    expect(writes[0].outcome).toBe("ok");
    expect(writes[0].args).not.toHaveProperty("expectedSession");
    expect(writes[0].args).toMatchObject({ updatedBy: "127.0.0.1", userKey: expect.stringMatching(/^usr_.+:org_.+/) });
    const tokens = JSON.parse((await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))) ?? "{}");
    expect(state.session?.accessToken).toBe(tokens.accessToken);

    // After the full page load the console finds the file equal to its copy.
    await page.reload();
    await expect(page.getByRole("button", { name: "用户菜单" })).toBeVisible();
    const after = await native.state();
    expect(after.calls.filter((c) => c.command === "write_session_credential")).toHaveLength(1);
  });

  test("a signed-out start on a page's address opens the sign-in page and comes back to that page", async ({
    page,
    native,
    fillLogin,
  }) => {
    await page.goto("/issue?from=start");
    await page.waitForURL(/\/login$/);
    await expect(page.getByRole("heading", { name: "正在验证应用授权" })).toHaveCount(0);
    await fillLogin(page);
    await page.getByRole("button", { name: "登录", exact: true }).click();
    const dontSave = page.getByRole("button", { name: "不保存" });
    const heading = page.getByRole("heading", { name: "发码", level: 1 });
    await expect(dontSave.or(heading)).toBeVisible({ timeout: 15_000 });
    if (await dontSave.isVisible()) await dontSave.click();
    await page.waitForURL(/\/issue\?from=start$/);
    await expect(heading).toBeVisible({ timeout: 15_000 });
    expect((await native.state()).session).not.toBeNull();
  });

  test("a failed native write fails the sign-in and keeps the page signed out", async ({ page, native, fillLogin }) => {
    await page.goto("/login");
    await native.call(
      "failNext",
      "write_session_credential",
      "session lock busy",
      "session lock busy",
      "session lock busy",
    );
    await fillLogin(page);
    await page.getByRole("button", { name: "登录", exact: true }).click();
    await expect(page.getByRole("alert")).toHaveText("session lock busy");
    await expect(page).toHaveURL(/\/login$/);
    expect(await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))).toBeNull();
    const state = await native.state();
    expect(state.calls.filter((c) => c.command === "write_session_credential")).toHaveLength(3);
    expect(state.session).toBeNull();
  });

  test("the command-line tool signing out sends the console to the sign-in page", async ({ page, native, signIn }) => {
    await signIn(page);
    await native.call("externalClear");
    await page.waitForURL(/\/login$/);
    expect(await page.evaluate(() => sessionStorage.getItem("pelkor_tokens"))).toBeNull();
  });

  test("a session missing from the file is written back only with the all-empty guard", async ({
    page,
    native,
    signIn,
  }) => {
    await signIn(page);
    // Someone removed the file without a sign-out marker; the next change event reconciles.
    await page.evaluate(() => {
      const control = (
        window as unknown as { __FAKE_NATIVE__: { state: { session: unknown }; emit(e: string, p: unknown): void } }
      ).__FAKE_NATIVE__;
      control.state.session = null;
      control.emit("pelkor-session-changed", null);
    });
    await expect.poll(async () => (await native.state()).session !== null).toBe(true);
    const state = await native.state();
    const later = state.calls.filter((c) => c.command === "write_session_credential").slice(1);
    // Two listeners (session client and access gate) may both reconcile: exactly one
    // guarded write lands, any other is refused by the guard instead of overwriting.
    expect(later.length).toBeGreaterThanOrEqual(1);
    for (const write of later) {
      expect(write.args.expectedSession).toEqual({
        accessToken: null,
        refreshToken: null,
        userKey: null,
        updatedAt: null,
      });
    }
    expect(later.map((w) => w.outcome).filter((o) => o === "ok")).toHaveLength(1);
    expect(later.every((w) => w.outcome === "ok" || w.outcome === "session changed")).toBe(true);
  });

  test("signing out clears the native session first", async ({ page, native, signIn }) => {
    await signIn(page);
    await page.getByRole("button", { name: "用户菜单" }).click();
    await page.getByRole("menuitem", { name: "退出登录" }).click();
    await page.waitForURL(/\/login$/);
    const state = await native.state();
    expect(state.loggedOut).toBe(true);
    expect(state.session).toBeNull();
    expect(state.calls.map((c) => c.command)).toContain("clear_session_credential");
  });
});
