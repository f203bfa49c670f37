import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LoginForm, SSO_ENFORCE_DELAY_MS, type LoginFormProps } from "./LoginForm";
import {
  builtInPasswordStore,
  ENC_KEY,
  HISTORY_KEY,
  loadHistory,
  saveHistory,
  withRecord,
  type LoginHistory,
} from "./history";
import { resetLoginFormState } from "./formState";
import { API_BASE, startSim, type SimHandle } from "../../test/sim";

const ENFORCE = "/api/v1/auth/sso/enforce-status";
let sim: SimHandle;

function setup(overrides: Partial<LoginFormProps> = {}) {
  const props: LoginFormProps = {
    appName: "Pelkor Quorin",
    onSubmit: vi.fn(async () => {}),
    onLoginSuccess: vi.fn(),
    navigate: vi.fn(),
    ssoApiBase: API_BASE,
    ssoProviders: ["feishu", "dingtalk", "wecom"],
    ...overrides,
  };
  const fake = vi.isFakeTimers();
  const user = fake ? userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) }) : userEvent.setup();
  const view = render(<LoginForm {...props} />);
  return { props, user, view };
}

const companyInput = () => screen.getByLabelText("公司名称", { selector: "input" });
const passwordInput = () => screen.queryByLabelText("密码", { selector: "input" });

beforeEach(async () => {
  resetLoginFormState();
  sim = await startSim();
});

/** What a full page load does to the form: a new mount with nothing carried over. */
function reload() {
  cleanup();
  resetLoginFormState();
}

// Fake timers only where a delay is under test (Testing Library's waitFor needs real ones).
const fakeTimers = () => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("history rules", () => {
  it.each([
    [
      "eleven companies keep the ten most recent",
      () => {
        let h: LoginHistory = { records: [], savedPasswords: {} };
        for (let i = 1; i <= 11; i++) h = withRecord(h, `co${i}`, `u${i}`);
        return h.records.map((r) => r.company);
      },
      ["co11", "co10", "co9", "co8", "co7", "co6", "co5", "co4", "co3", "co2"],
    ],
    [
      "signing in again moves the company to the front with the new user",
      () => {
        let h: LoginHistory = { records: [], savedPasswords: {} };
        h = withRecord(h, "a", "alice");
        h = withRecord(h, "b", "bob");
        h = withRecord(h, "a", "anna");
        return h.records.map((r) => `${r.company}/${r.username}`);
      },
      ["a/anna", "b/bob"],
    ],
  ])("%s", (_name, run, expected) => {
    expect(run()).toEqual(expected);
  });

  it("reads a broken history as empty", () => {
    localStorage.setItem(HISTORY_KEY, "{not json");
    expect(loadHistory()).toEqual({ records: [], savedPasswords: {} });
  });

  it("is a plain field when empty and a combo box after the first sign-in", async () => {
    const { user, view, props } = setup();
    expect(screen.queryByRole("combobox")).toBeNull();
    await user.type(companyInput(), "demo");
    await user.type(screen.getByLabelText("用户名", { selector: "input" }), "admin");
    await user.type(passwordInput()!, "demo1234");
    await user.click(screen.getByRole("button", { name: "登录" }));
    // Our own dialog, not the browser's confirm.
    await user.click(await screen.findByRole("button", { name: "不保存" }));
    await waitFor(() => expect(props.onLoginSuccess).toHaveBeenCalled());
    expect(props.onSubmit).toHaveBeenCalledWith("demo", "admin", "demo1234");
    expect(loadHistory().records).toEqual([{ company: "demo", username: "admin" }]);
    expect(loadHistory().savedPasswords).toEqual({});

    view.unmount();
    resetLoginFormState();
    setup();
    expect(screen.getByRole("combobox")).toHaveValue("demo");
    expect(screen.getByLabelText("用户名", { selector: "input" })).toHaveValue("admin");
  });

  it("saves the password encrypted and fills it within the same browser session only", async () => {
    const first = setup();
    await first.user.type(companyInput(), "demo");
    await first.user.type(screen.getByLabelText("用户名", { selector: "input" }), "admin");
    await first.user.type(passwordInput()!, "demo1234");
    await first.user.keyboard("{Enter}");
    await first.user.click(await screen.findByRole("button", { name: "保存" }));
    await waitFor(() => expect(first.props.onLoginSuccess).toHaveBeenCalled());
    const sealed = loadHistory().savedPasswords["demo::admin"];
    expect(sealed).toBeTruthy();
    expect(atob(sealed ?? "")).not.toContain("demo1234");
    reload();

    setup();
    await waitFor(() => expect(passwordInput()).toHaveValue("demo1234"));
    const hint = screen.getByRole("button", { name: "已保存密码 · 点击清除" });
    reload();

    // A new browser session has no key: the saved password reads as absent.
    sessionStorage.removeItem(ENC_KEY);
    setup();
    await new Promise((r) => setTimeout(r, 50));
    expect(passwordInput()).toHaveValue("");
    expect(screen.queryByRole("button", { name: "已保存密码 · 点击清除" })).toBeNull();
    expect(hint).toBeDefined();
  });

  it("offers to save again when the saved entry can no longer be read", async () => {
    const first = setup();
    await first.user.type(companyInput(), "demo");
    await first.user.type(screen.getByLabelText("用户名", { selector: "input" }), "admin");
    await first.user.type(passwordInput()!, "demo1234{Enter}");
    await first.user.click(await screen.findByRole("button", { name: "保存" }));
    await waitFor(() => expect(first.props.onLoginSuccess).toHaveBeenCalled());
    const sealed = loadHistory().savedPasswords["demo::admin"];
    reload();

    // A later browser session: the entry is still there but reads as absent.
    sessionStorage.removeItem(ENC_KEY);
    const second = setup();
    expect(passwordInput()).toHaveValue("");
    await second.user.type(passwordInput()!, "demo1234{Enter}");
    await second.user.click(await screen.findByRole("button", { name: "保存" }));
    await waitFor(() => expect(second.props.onLoginSuccess).toHaveBeenCalled());
    const resealed = loadHistory().savedPasswords["demo::admin"];
    expect(resealed).toBeTruthy();
    expect(resealed).not.toBe(sealed);
    reload();

    setup();
    await waitFor(() => expect(passwordInput()).toHaveValue("demo1234"));
  });

  it("fills the saved password when the user leaves the user-name field, never on a blur no user made", async () => {
    await builtInPasswordStore.save("demo", "admin", "demo1234");
    saveHistory(withRecord(loadHistory(), "demo", "other"));
    const { user } = setup();
    const usernameInput = screen.getByLabelText("用户名", { selector: "input" });
    await waitFor(() => expect(usernameInput).toHaveValue("other"));
    await user.clear(usernameInput);
    await user.type(usernameInput, "admin");
    // A blur dispatched by a script is not the user leaving the field.
    fireEvent.blur(usernameInput);
    await new Promise((r) => setTimeout(r, 50));
    expect(passwordInput()).toHaveValue("");
    await user.tab();
    await waitFor(() => expect(passwordInput()).toHaveValue("demo1234"));
  });

  it('deletes a company with its "×" button and clears the fields when it was current', async () => {
    localStorage.setItem(
      HISTORY_KEY,
      JSON.stringify({
        records: [
          { company: "a", username: "alice" },
          { company: "b", username: "bob" },
        ],
        savedPasswords: { "a::alice": "x" },
      }),
    );
    const { user } = setup();
    expect(screen.getByRole("combobox")).toHaveValue("a");
    await user.click(screen.getByRole("combobox"));
    const options = await screen.findAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([expect.stringContaining("a"), expect.stringContaining("b")]);
    await user.click(screen.getByRole("button", { name: "删除 a" }));
    expect(loadHistory()).toEqual({ records: [{ company: "b", username: "bob" }], savedPasswords: {} });
    expect(screen.getByRole("combobox")).toHaveValue("");
    expect(screen.getByLabelText("用户名", { selector: "input" })).toHaveValue("");
  });

  it("clear-history empties the list and forgets the key", async () => {
    localStorage.setItem(
      HISTORY_KEY,
      JSON.stringify({ records: [{ company: "a", username: "alice" }], savedPasswords: {} }),
    );
    sessionStorage.setItem(ENC_KEY, "AAAA");
    const { user } = setup();
    await user.click(screen.getByRole("button", { name: "清除本设备登录历史" }));
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
    expect(sessionStorage.getItem(ENC_KEY)).toBeNull();
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(companyInput()).toHaveValue("");
  });
});

describe("single sign-on", () => {
  const typeCompany = (value: string) => fireEvent.change(companyInput(), { target: { value } });
  const tick = async (ms: number) => {
    await act(() => vi.advanceTimersByTimeAsync(ms));
    // let the simulator's answer and React's update land
    for (let i = 0; i < 5; i++) await act(() => vi.advanceTimersByTimeAsync(0));
  };

  it("checks enforcement 600 ms after the last change; a newer change cancels the older check", async () => {
    fakeTimers();
    setup();
    typeCompany("north");
    await tick(SSO_ENFORCE_DELAY_MS - 100);
    expect(sim.count("GET", ENFORCE)).toBe(0);
    typeCompany("northstar");
    await tick(SSO_ENFORCE_DELAY_MS - 1);
    expect(sim.count("GET", ENFORCE)).toBe(0);
    await tick(1);
    expect(sim.count("GET", ENFORCE)).toBe(1);
    expect(screen.getByText("该企业已启用强制 SSO 登录,请使用下方第三方账号登录")).toBeInTheDocument();
    expect(passwordInput()).toBeNull();
    expect(screen.queryByRole("button", { name: "登录" })).toBeNull();

    typeCompany("");
    await tick(0);
    expect(passwordInput()).not.toBeNull();
    expect(sim.count("GET", ENFORCE)).toBe(1);
  });

  it("an answer arriving after a newer change is ignored", async () => {
    fakeTimers();
    setup();
    const held = sim.hold("GET", ENFORCE);
    typeCompany("northstar");
    await tick(SSO_ENFORCE_DELAY_MS);
    await held.reached;
    typeCompany("northstarx");
    held.release();
    await tick(0);
    expect(passwordInput()).not.toBeNull();
    await tick(SSO_ENFORCE_DELAY_MS);
    expect(passwordInput()).not.toBeNull();
    expect(sim.count("GET", ENFORCE)).toBe(2);
  });

  it("needs a company before starting, then navigates to the authorisation URL", async () => {
    const { user, props } = setup();
    await user.click(screen.getByRole("button", { name: "使用飞书登录" }));
    expect(screen.getByRole("alert")).toHaveTextContent("请先输入公司名称,再使用第三方账号登录");
    expect(props.navigate).not.toHaveBeenCalled();

    await user.type(companyInput(), "demo co");
    await user.click(screen.getByRole("button", { name: "使用企业微信登录" }));
    expect(props.navigate).toHaveBeenCalledWith(
      `${API_BASE}/auth/sso/wecom/authorize?returnTo=${encodeURIComponent(window.location.origin)}&slug=demo+co`,
    );
    await user.click(screen.getByRole("button", { name: "使用钉钉登录" }));
    expect(props.navigate).toHaveBeenCalledTimes(1);
  });
});

describe("submitting", () => {
  it("refuses blank fields and shows the failure of a sign-in", async () => {
    const onSubmit = vi.fn(async () => {
      throw new Error("公司名称、用户名或密码错误");
    });
    const { user, props } = setup({ onSubmit });
    expect(screen.getByRole("button", { name: "登录" })).toBeDisabled();
    await user.type(companyInput(), "  ");
    await user.type(screen.getByLabelText("用户名", { selector: "input" }), "u");
    await user.type(passwordInput()!, "p{Enter}");
    expect(screen.getByRole("alert")).toHaveTextContent("请填写所有字段");
    expect(onSubmit).not.toHaveBeenCalled();

    // Changing the company clears the user name and the password.
    await user.type(companyInput(), "demo");
    expect(screen.getByLabelText("用户名", { selector: "input" })).toHaveValue("");
    await user.type(screen.getByLabelText("用户名", { selector: "input" }), "u");
    await user.type(passwordInput()!, "p{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("公司名称、用户名或密码错误");
    expect(props.onLoginSuccess).not.toHaveBeenCalled();
    expect(loadHistory().records).toEqual([]);
  });

  it("a failed native write fails the sign-in; a message-less failure shows the built-in text", async () => {
    const { user, props } = setup({
      waitForNativeWrite: () => Promise.reject(new Error("session lock busy")),
    });
    await user.type(companyInput(), "demo");
    await user.type(screen.getByLabelText("用户名", { selector: "input" }), "admin");
    await user.type(passwordInput()!, "pw{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("session lock busy");
    expect(props.onLoginSuccess).not.toHaveBeenCalled();
    reload();

    const second = setup({ onSubmit: () => Promise.reject(new Error("")) });
    await second.user.type(companyInput(), "demo");
    await second.user.type(screen.getByLabelText("用户名", { selector: "input" }), "admin");
    await second.user.type(passwordInput()!, "pw{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("登录失败,请重试");
  });

  it("a remount during a submission still shows its outcome", async () => {
    let fail!: (e: Error) => void;
    const onSubmit = vi.fn(() => new Promise<void>((_r, reject) => (fail = reject)));
    const { user, view, props } = setup({ onSubmit });
    await user.type(companyInput(), "demo");
    await user.type(screen.getByLabelText("用户名", { selector: "input" }), "admin");
    await user.type(passwordInput()!, "pw{Enter}");
    // The console remounts its tree when the identity changes mid-sign-in.
    view.unmount();
    render(<LoginForm {...props} />);
    expect(screen.getByRole("button", { name: /登录中\.\.\./ })).toBeDisabled();
    expect(companyInput()).toHaveValue("demo");
    await act(async () => fail(new Error("session lock busy")));
    expect(await screen.findByRole("alert")).toHaveTextContent("session lock busy");
    expect(screen.getByRole("button", { name: "登录" })).toBeEnabled();
  });

  it("toggles the password visibility", async () => {
    const { user } = setup();
    expect(passwordInput()).toHaveAttribute("type", "password");
    await user.click(screen.getByRole("button", { name: "显示密码" }));
    expect(passwordInput()).toHaveAttribute("type", "text");
    await user.click(screen.getByRole("button", { name: "隐藏密码" }));
    expect(passwordInput()).toHaveAttribute("type", "password");
  });
});
