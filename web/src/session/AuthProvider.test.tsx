import { act, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AuthProvider, useAuth } from "./AuthProvider";
import { RequireAuth } from "./RequireAuth";
import {
  commitSignIn,
  readStoredTokens,
  reconcileAtStart,
  registerDefaultProduct,
  resetSessionClientForTesting,
  setPageNavigator,
  signIn,
  storeTokens,
} from "./client";
import { installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { DEMO, startSim, type SimHandle } from "../test/sim";

const REFRESH = "/api/v1/auth/refresh";
let sim: SimHandle;

function App() {
  return (
    <AuthProvider>
      <MemoryRouter initialEntries={["/"]}>
        <Routes>
          <Route path="/login" element={<p>sign-in page</p>} />
          <Route
            path="/"
            element={
              <RequireAuth fallback={<p>waiting</p>}>
                <Who />
              </RequireAuth>
            }
          />
        </Routes>
      </MemoryRouter>
    </AuthProvider>
  );
}

function Who() {
  const { displayName } = useAuth();
  return <p>hello {displayName}</p>;
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await act(() => vi.advanceTimersByTimeAsync(0));
};

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  resetSessionClientForTesting();
  registerDefaultProduct("quorin");
  setPageNavigator(() => {});
  sim = await startSim();
});

afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("AuthProvider and the sign-in guard", () => {
  it("useAuth outside the provider throws", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Who />)).toThrow("useAuth() must be called inside <AuthProvider>");
  });

  it("waits for the first reconciliation, then shows the console or the sign-in page", async () => {
    render(<App />);
    expect(screen.getByText("waiting")).toBeInTheDocument();
    await flush();
    expect(screen.getByText("sign-in page")).toBeInTheDocument();
  });

  it.each([
    ["signed out: the sign-in page", false, /^sign-in page$/],
    ["a session in the native file: the console", true, /^hello/],
  ])(
    "in the desktop, a session read before the first render draws its outcome at once: %s",
    async (_n, stored, text) => {
      const native = installFakeBridge();
      if (stored) native.externalWrite({ ...(await signIn(DEMO)), userKey: null });
      const settled = reconcileAtStart(250);
      await act(() => vi.advanceTimersByTimeAsync(0));
      await expect(settled).resolves.toBe(true);
      render(<App />);
      expect(screen.queryByText("waiting")).toBeNull();
      expect(screen.getByText(text)).toBeInTheDocument();
    },
  );

  it("renews through the keep-alive when the token expires within five minutes", async () => {
    const set = await signIn(DEMO);
    await commitSignIn({ ...set, expiresAt: Date.now() + 6.5 * 60_000 }, "demo · admin");
    render(<App />);
    await flush();
    expect(screen.getByText("hello demo · admin")).toBeInTheDocument();

    await act(() => vi.advanceTimersByTimeAsync(60_000));
    await flush();
    expect(sim.count("POST", REFRESH)).toBe(0); // five and a half minutes left: not yet
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    await flush();
    expect(sim.count("POST", REFRESH)).toBe(1);
    expect(readStoredTokens()!.expiresAt).toBeGreaterThan(Date.now() + 30 * 60_000);

    // Focus, online and a visible document tick too; a fresh token is left alone.
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(sim.count("POST", REFRESH)).toBe(1);
  });

  it("an expired session with a refresh token is renewed at mount", async () => {
    const set = await signIn(DEMO);
    storeTokens({ ...set, expiresAt: Date.now() - 60_000 }, "demo · admin", false);
    render(<App />);
    await flush();
    // The mount reconciliation already renewed with the stored refresh token.
    expect(sim.count("POST", REFRESH)).toBe(1);
    expect(screen.getByText("hello demo · admin")).toBeInTheDocument();
  });

  it("waits, not signs out, while the session file cannot be read, and asks again on focus", async () => {
    const native = installFakeBridge();
    const set = await signIn(DEMO);
    native.externalWrite({ ...set, userKey: null });
    native.failNext("read_session_credential", "failed to read the session file: Input/output error");
    render(<App />);
    await flush();
    expect(screen.getByText("waiting")).toBeInTheDocument();
    expect(screen.queryByText("sign-in page")).toBeNull();

    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(screen.getByText(/^hello/)).toBeInTheDocument();
  });

  it("a sign-out by the command-line tool sends the user to the sign-in page", async () => {
    const native = installFakeBridge();
    const set = await signIn(DEMO);
    await commitSignIn(set, "demo · admin");
    render(<App />);
    await flush();
    expect(screen.getByText("hello demo · admin")).toBeInTheDocument();
    await act(async () => native.externalClear());
    await flush();
    expect(screen.getByText("sign-in page")).toBeInTheDocument();
    expect(readStoredTokens()).toBeNull();
  });
});
