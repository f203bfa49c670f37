import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  clearLocalSession,
  commitSignIn,
  currentAccessToken,
  currentTokens,
  isSignedIn,
  listenNativeChanges,
  NATIVE_CHANGE_SETTLE_MS,
  localUserKey,
  onTokensChanged,
  onUserChanged,
  pendingNativeWrite,
  readStoredTokens,
  reconcileAtStart,
  reconcileIsImmediate,
  reconcileWithNative,
  refreshSession,
  registerDefaultProduct,
  resetSessionClientForTesting,
  sessionEndNotice,
  sessionGeneration,
  sessionSettledAtStart,
  SessionUnknownError,
  setPageNavigator,
  signIn,
  signOut,
  storedDisplayName,
  storeTokens,
  tokenUserKey,
  TEXT_LOGIN_FAILED,
  TEXT_NOT_AUTHORISED,
  TEXT_RENEW_STALE_RESPONSE,
  TEXT_SESSION_EXPIRED,
  type TokenSet,
} from "./client";
import { request } from "../api/request";
import { installFakeBridge, removeFakeBridge, type FakeNativeControl, type InstallOptions } from "../test/fakeBridge";
import { API_BASE, DEMO, startSim, type SimHandle } from "../test/sim";

const REFRESH = "/api/v1/auth/refresh";
const LOGIN = "/api/v1/auth/headless-login";

let sim: SimHandle;
let navigate: ReturnType<typeof vi.fn<(url: string) => void>>;

function jwt(payload: Record<string, unknown>): string {
  const enc = (v: unknown) => btoa(JSON.stringify(v)).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_");
  return `${enc({ alg: "none" })}.${enc(payload)}.sig`;
}

function localSet(overrides: Partial<TokenSet> = {}): TokenSet {
  return {
    accessToken: jwt({ sub: "usr_local" }),
    refreshToken: "rt-local",
    idToken: "",
    expiresAt: Date.now() + 3_600_000,
    orgId: "org_local",
    scopes: [],
    ...overrides,
  };
}

async function signedIn(credentials = DEMO): Promise<TokenSet> {
  const set = await signIn(credentials);
  await commitSignIn(set, `${credentials.companyName} · ${credentials.username}`);
  return set;
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  resetSessionClientForTesting();
  registerDefaultProduct("quorin");
  navigate = vi.fn<(url: string) => void>();
  setPageNavigator(navigate);
  sim = await startSim();
});

afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

describe("in an ordinary browser", () => {
  it("signs in, renews and signs out on browser storage alone", async () => {
    const set = await signedIn();
    expect(isSignedIn()).toBe(true);
    expect(storedDisplayName()).toBe("demo · admin");
    expect(localStorage.getItem("refresh_token")).toBe(set.refreshToken);
    expect(localStorage.getItem("selected_org_id")).toBe(set.orgId);
    expect(localStorage.getItem("session_user_key")).toBe(tokenUserKey(set));
    expect(tokenUserKey(set)).toMatch(/^usr_[^:]+:org_/);

    const renewed = await refreshSession();
    expect(renewed.accessToken).not.toBe(set.accessToken);
    expect(readStoredTokens()?.accessToken).toBe(renewed.accessToken);
    expect(storedDisplayName()).toBe("demo · admin");

    await expect(reconcileWithNative()).resolves.toBe(true);
    await signOut();
    expect(readStoredTokens()).toBeNull();
    expect(localStorage.getItem("refresh_token")).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/login");
    expect(sim.count("POST", "/api/v1/auth/logout")).toBe(1);
    await expect(reconcileWithNative()).resolves.toBe(false);
  });

  it.each([
    ["wrong password", { ...DEMO, password: "nope" }, "公司名称、用户名或密码错误"],
    ["no product grant", { ...DEMO, username: "outsider" }, TEXT_NOT_AUTHORISED],
  ])("sign-in refused: %s", async (_name, credentials, text) => {
    await expect(signIn(credentials)).rejects.toThrow(text);
    expect(readStoredTokens()).toBeNull();
  });

  it("falls back to the built-in text when the refusal carries no message", async () => {
    vi.stubGlobal("fetch", async () => new Response("<html>bad gateway</html>", { status: 502 }));
    await expect(signIn(DEMO)).rejects.toThrow(TEXT_LOGIN_FAILED);
  });

  it("drops a sign-in answer when the session changed meanwhile", async () => {
    const held = sim.hold("POST", LOGIN);
    const pending = signIn(DEMO);
    await held.reached;
    storeTokens(localSet(), undefined, false);
    held.release();
    await expect(pending).rejects.toThrow("session changed");
  });

  it("keeps an expired token for 30 seconds of grace, then forgets it", async () => {
    storeTokens(localSet({ expiresAt: Date.now() - 10_000 }), undefined, false);
    expect(isSignedIn()).toBe(false);
    expect(currentAccessToken()).toBe(readStoredTokens()?.accessToken);
    const sent = readStoredTokens()?.accessToken;
    let headers = new Headers();
    sim.before("GET", "/api/v1/users/me", () => void (headers = sim.lastHeaders()));
    await request("/users/me");
    expect(sim.requests[0]).toBe("GET /api/v1/users/me");
    expect(headers.get("authorization")).toBe(`Bearer ${sent}`);
    expect(headers.get("x-enterprise-id")).toBe("org_local");

    // (The platform refused that made-up token and its renewal; store it again.)
    storeTokens(localSet({ expiresAt: Date.now() - 10_000 }), undefined, false);
    expect(currentAccessToken()).not.toBeNull();
    vi.advanceTimersByTime(21_000);
    expect(currentTokens()).toBeNull();
    expect(currentAccessToken()).toBeNull();
  });

  it("merges two identical renewals into one request", async () => {
    await signedIn();
    const a = refreshSession();
    const b = refreshSession();
    expect(b).toBe(a);
    await a;
    expect(sim.count("POST", REFRESH)).toBe(1);
    // A new local change makes the next renewal a separate one.
    await refreshSession();
    expect(sim.count("POST", REFRESH)).toBe(2);
  });

  it("clears the session when the refresh token is refused", async () => {
    storeTokens(localSet({ refreshToken: "not-a-token" }), "x · y", false);
    await expect(refreshSession()).rejects.toThrow(TEXT_SESSION_EXPIRED);
    expect(readStoredTokens()).toBeNull();
    expect(localStorage.getItem("refresh_token")).toBeNull();
  });

  it("reports other renewal failures with the status", async () => {
    const set = await signedIn();
    await expect(refreshSession("org_not_mine")).rejects.toThrow("会话续期暂时失败（HTTP 403），请稍后重试");
    expect(readStoredTokens()?.accessToken).toBe(set.accessToken);
  });

  it("drops the answer of a renewal overtaken by a sign-out", async () => {
    await signedIn();
    const held = sim.hold("POST", REFRESH);
    const renewal = refreshSession();
    await held.reached;
    await signOut();
    held.release();
    await expect(renewal).rejects.toThrow(TEXT_RENEW_STALE_RESPONSE);
    expect(readStoredTokens()).toBeNull();
  });

  it("isolates listeners that throw", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const seen: Array<TokenSet | null> = [];
    const users: Array<[string | null, string | null]> = [];
    onTokensChanged(() => {
      throw new Error("boom");
    });
    onTokensChanged((t) => seen.push(t));
    onUserChanged(() => {
      throw new Error("boom");
    });
    onUserChanged((n, o) => users.push([n, o]));
    const set = localSet();
    storeTokens(set, undefined, false);
    storeTokens({ ...set, refreshToken: "rt-2" }, undefined, false);
    storeTokens(localSet({ orgId: "org_other" }), undefined, false);
    expect(seen).toHaveLength(3);
    expect(users).toEqual([
      ["usr_local:org_local", null],
      ["usr_local:org_other", "usr_local:org_local"],
    ]);
    expect(warn).toHaveBeenCalledWith("[auth] onTokensChanged handler error:", expect.any(Error));
    expect(warn).toHaveBeenCalledWith("[auth] onUserChanged handler error:", expect.any(Error));
  });

  it("does not announce the identity the page booted with", () => {
    sessionStorage.setItem("pelkor_tokens", JSON.stringify(localSet()));
    resetSessionClientForTesting();
    const users = vi.fn();
    onUserChanged(users);
    storeTokens(localSet({ refreshToken: "renewed" }), undefined, false);
    expect(users).not.toHaveBeenCalled();
  });

  it("moves the generation on every local change", async () => {
    const g0 = sessionGeneration();
    storeTokens(localSet(), undefined, false);
    expect(sessionGeneration()).toBe(g0 + 1);
    await signOut({ redirectTo: null });
    expect(sessionGeneration()).toBeGreaterThanOrEqual(g0 + 3); // start of sign-out + clear
    expect(navigate).not.toHaveBeenCalled();
  });

  it("skips unusable storage silently", () => {
    const broken = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException("quota", "QuotaExceededError");
      },
      removeItem: () => {},
      clear: () => {},
      key: () => null,
      length: 0,
    };
    vi.stubGlobal("sessionStorage", broken);
    Object.defineProperty(window, "sessionStorage", { value: broken, configurable: true });
    try {
      expect(() => storeTokens(localSet(), "a · b", false)).not.toThrow();
      expect(readStoredTokens()).toBeNull();
      expect(isSignedIn()).toBe(false);
      // Local storage still works.
      expect(localStorage.getItem("pelkor_display_name")).toBe("a · b");
    } finally {
      Object.defineProperty(window, "sessionStorage", { value: globalThis.sessionStorage, configurable: true });
    }
  });
});

describe("inside the desktop shell", () => {
  let native: FakeNativeControl;

  beforeEach(() => {
    native = installFakeBridge();
  });

  it("writes a fresh sign-in natively without a guard", async () => {
    const set = await signedIn();
    const [write] = native.writes();
    expect(write?.args).toMatchObject({
      accessToken: set.accessToken,
      refreshToken: set.refreshToken,
      expiresAt: set.expiresAt,
      orgId: set.orgId,
      userKey: tokenUserKey(set),
      scopes: set.scopes,
      updatedBy: "localhost",
    });
    expect(write?.args).not.toHaveProperty("expectedSession");
    expect(native.state.session?.accessToken).toBe(set.accessToken);
  });

  it("retries a busy lock after 100 and 200 ms", async () => {
    native.failNext("write_session_credential", "session lock busy", "session lock busy");
    const set = await signIn(DEMO);
    const commit = commitSignIn(set, "demo · admin");
    await vi.advanceTimersByTimeAsync(99);
    expect(native.writes()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(native.writes()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(199);
    expect(native.writes()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    await commit;
    expect(native.writes()).toHaveLength(3);
    expect(native.state.session?.accessToken).toBe(set.accessToken);
  });

  it("restores the previous session when the native write of a sign-in fails", async () => {
    const previous = localSet();
    storeTokens(previous, "old co · old user", false);
    sessionStorage.setItem("pelkor_auth_source", "login");
    localStorage.setItem("pelkor_avatar_url", "https://example.invalid/a.png");
    const seen: Array<TokenSet | null> = [];
    onTokensChanged((t) => seen.push(t));

    native.failNext("write_session_credential", "session lock busy", "session lock busy", "session lock busy");
    const set = await signIn(DEMO);
    const commit = commitSignIn(set, "demo · admin");
    const failure = expect(commit).rejects.toThrow("session lock busy");
    await vi.advanceTimersByTimeAsync(300);
    await failure;
    await expect(pendingNativeWrite()).rejects.toThrow("session lock busy");

    expect(native.writes()).toHaveLength(3);
    expect(readStoredTokens()).toEqual(previous);
    expect(storedDisplayName()).toBe("old co · old user");
    expect(sessionStorage.getItem("pelkor_auth_source")).toBe("login");
    expect(localStorage.getItem("pelkor_avatar_url")).toBe("https://example.invalid/a.png");
    expect(localStorage.getItem("session_user_key")).toBe("usr_local:org_local");
    expect(seen.at(-1)).toEqual(previous);
  });

  it("clears again when a failed first sign-in had nothing to restore", async () => {
    native.failNext("write_session_credential", "session io: disk full");
    const set = await signIn(DEMO);
    await expect(commitSignIn(set, "demo · admin")).rejects.toThrow("session io: disk full");
    expect(readStoredTokens()).toBeNull();
    expect(localStorage.getItem("pelkor_display_name")).toBeNull();
  });

  it("treats commands missing from this build as success", async () => {
    native.state.missing.push("write_session_credential", "read_session_credential", "clear_session_credential");
    const set = await signedIn();
    expect(readStoredTokens()?.accessToken).toBe(set.accessToken);
    await expect(reconcileWithNative()).resolves.toBe(true);
    await refreshSession();
    await signOut({ redirectTo: null });
    expect(readStoredTokens()).toBeNull();
  });

  it("keeps the local session when the native sign-out fails", async () => {
    const set = await signedIn();
    native.failNext("clear_session_credential", "session io: permission denied");
    await expect(signOut()).rejects.toThrow("session io: permission denied");
    expect(readStoredTokens()?.accessToken).toBe(set.accessToken);
    expect(navigate).not.toHaveBeenCalled();
  });

  it("runs native calls strictly one after another", async () => {
    await signedIn();
    const order: string[] = [];
    const bridge = window.__PELKOR_BRIDGE__!;
    const original = bridge.invoke.bind(bridge);
    let inFlight = 0;
    bridge.invoke = async (command, args) => {
      inFlight++;
      expect(inFlight).toBe(1);
      order.push(command);
      await new Promise((r) => setTimeout(r, 5));
      try {
        return await original(command, args);
      } finally {
        inFlight--;
      }
    };
    const a = reconcileWithNative();
    const b = signOut({ redirectTo: null });
    await vi.advanceTimersByTimeAsync(50);
    await Promise.all([a, b]);
    expect(order.slice(0, 2)).toEqual(["read_session_credential", "clear_session_credential"]);
  });

  it("clears the page when the command-line tool signs out", async () => {
    await signedIn();
    const stop = listenNativeChanges();
    native.externalClear();
    await vi.waitFor(() => expect(readStoredTokens()).toBeNull());
    await expect(reconcileWithNative()).resolves.toBe(false);
    stop();
  });

  it("adopts a renewal made by the command-line tool without a network request", async () => {
    const set = await signedIn();
    const stop = listenNativeChanges();
    const before = sim.requests.length;
    native.externalWrite({
      accessToken: "cli-access",
      refreshToken: "cli-refresh",
      idToken: null,
      expiresAt: set.expiresAt + 60_000,
      orgId: set.orgId,
      userKey: tokenUserKey(set),
      scopes: set.scopes ?? [],
    });
    await vi.waitFor(() => expect(readStoredTokens()?.accessToken).toBe("cli-access"));
    expect(readStoredTokens()?.refreshToken).toBe("cli-refresh");
    expect(storedDisplayName()).toBe("demo · admin");
    expect(sim.requests.length).toBe(before);
    stop();
  });

  it("a burst of native changes is reconciled at its start and once settled, a single change at once", async () => {
    const set = await signedIn();
    const stop = listenNativeChanges();
    const reads = () => native.state.calls.filter((c) => c.command === "read_session_credential").length;
    const write = (n: number) =>
      native.externalWrite({
        accessToken: `cli-access-${n}`,
        refreshToken: `cli-refresh-${n}`,
        expiresAt: set.expiresAt + 60_000 + n,
        orgId: set.orgId,
        userKey: tokenUserKey(set),
        scopes: set.scopes ?? [],
      });

    // One change: adopted without waiting for any settle time.
    const before = reads();
    write(0);
    await vi.waitFor(() => expect(readStoredTokens()?.accessToken).toBe("cli-access-0"));
    expect(reads()).toBe(before + 1);
    await vi.advanceTimersByTimeAsync(NATIVE_CHANGE_SETTLE_MS * 2);
    expect(reads()).toBe(before + 1);

    // A burst of 100 changes, 5 ms apart: the first and the settled state.
    const burst = reads();
    for (let n = 1; n <= 100; n++) {
      write(n);
      await vi.advanceTimersByTimeAsync(5);
    }
    await vi.advanceTimersByTimeAsync(NATIVE_CHANGE_SETTLE_MS * 2);
    await vi.waitFor(() => expect(readStoredTokens()?.accessToken).toBe("cli-access-100"));
    expect(reads() - burst).toBe(2);
    stop();
  });

  it("renewal takes a newer native session of the same user instead of asking the platform", async () => {
    const set = await signedIn();
    native.externalWrite({
      accessToken: "native-renewed",
      refreshToken: "native-refresh",
      expiresAt: set.expiresAt + 60_000,
      orgId: set.orgId,
      userKey: tokenUserKey(set),
    });
    const renewed = await refreshSession();
    expect(renewed.accessToken).toBe("native-renewed");
    expect(sim.count("POST", REFRESH)).toBe(0);
  });

  it("a renewal that lost the race to a native renewal reconciles to the native tokens", async () => {
    const set = await signedIn();
    const nativeTokens = {
      accessToken: "native-won",
      refreshToken: "native-won-refresh",
      expiresAt: set.expiresAt + 120_000,
      orgId: set.orgId,
      userKey: tokenUserKey(set),
      scopes: set.scopes ?? [],
    };
    // The native renewal lands while the console's refresh request is on the wire.
    sim.before("POST", REFRESH, () => native.externalWrite(nativeTokens));
    await expect(refreshSession()).rejects.toThrow("session changed");
    const guarded = native.writes().at(-1)!;
    expect(guarded.outcome).toBe("session changed");
    expect(guarded.args.expectedSession).toMatchObject({
      accessToken: set.accessToken,
      refreshToken: set.refreshToken,
    });
    expect(readStoredTokens()).toMatchObject({ accessToken: "native-won", refreshToken: "native-won-refresh" });
    expect(native.state.session?.accessToken).toBe("native-won");
  });

  it("a refused renewal waits for another process renewing under the lock and takes its tokens", async () => {
    const set = await signedIn();
    // The command-line tool takes the lock and spends the refresh token first.
    const lock = native.holdLock();
    const res = await fetch(`${API_BASE}/auth/refresh`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ refreshToken: set.refreshToken, organizationId: set.orgId }),
    });
    const peer = (await res.json()) as { access_token: string; refresh_token: string };
    const renewal = refreshSession();
    // The platform refused the spent token; the page now waits for the holder.
    await vi.waitFor(() => expect(lock.waiting()).toBe(1));
    expect(readStoredTokens()?.refreshToken).toBe(set.refreshToken);
    native.externalWrite({
      accessToken: peer.access_token,
      refreshToken: peer.refresh_token,
      expiresAt: set.expiresAt + 60_000,
      orgId: set.orgId,
      userKey: tokenUserKey(set),
    });
    lock.release();
    await expect(renewal).resolves.toMatchObject({ refreshToken: peer.refresh_token });
    expect(readStoredTokens()?.accessToken).toBe(peer.access_token);
    expect(sessionEndNotice()).toBeNull();
  });

  it("keeps a renewal whose write-back failed and writes it later under the same guard", async () => {
    const set = await signedIn();
    native.failNext("write_session_credential", "session lock busy", "session lock busy", "session lock busy");
    const renewal = refreshSession();
    await vi.advanceTimersByTimeAsync(300);
    const renewed = await renewal;
    // The platform rotated the refresh token: the page keeps the new one.
    expect(readStoredTokens()).toMatchObject({ accessToken: renewed.accessToken, refreshToken: renewed.refreshToken });
    expect(native.state.session?.accessToken).toBe(set.accessToken);
    // A change event meanwhile does not bring the spent tokens back.
    await expect(reconcileWithNative()).resolves.toBe(true);
    expect(readStoredTokens()?.refreshToken).toBe(renewed.refreshToken);

    await vi.advanceTimersByTimeAsync(1_000);
    await vi.waitFor(() => expect(native.state.session?.accessToken).toBe(renewed.accessToken));
    expect(native.writes().at(-1)?.args.expectedSession).toMatchObject({
      accessToken: set.accessToken,
      refreshToken: set.refreshToken,
    });
    // And the next renewal still works with the rotated refresh token.
    await expect(refreshSession()).resolves.toMatchObject({ orgId: set.orgId });
  });

  it("an unreadable session file leaves the session unknown, never signed out", async () => {
    native.externalWrite({
      accessToken: jwt({ sub: "usr_x" }),
      refreshToken: "rt-x",
      expiresAt: Date.now() + 3_600_000,
      orgId: "org_x",
    });
    localStorage.setItem("refresh_token", "rt-x");
    native.failNext("read_session_credential", "failed to read the session file: Input/output error");
    await expect(reconcileWithNative()).rejects.toBeInstanceOf(SessionUnknownError);
    expect(localStorage.getItem("refresh_token")).toBe("rt-x");
    expect(sim.count("POST", REFRESH)).toBe(0);
    // Once readable again, the native session is taken.
    await expect(reconcileWithNative()).resolves.toBe(true);
    expect(readStoredTokens()?.refreshToken).toBe("rt-x");

    // Signed in locally, the page keeps working through the failed read.
    native.failNext("read_session_credential", "failed to read the session file: Input/output error");
    await expect(reconcileWithNative()).resolves.toBe(true);
  });

  it("writes a renewal back with the guard read before it", async () => {
    const set = await signedIn();
    const stored = native.state.session!;
    const renewed = await refreshSession();
    const write = native.writes().at(-1)!;
    expect(write.outcome).toBe("ok");
    expect(write.args.expectedSession).toEqual({
      accessToken: set.accessToken,
      refreshToken: set.refreshToken,
      userKey: tokenUserKey(set),
      updatedAt: stored.updatedAt,
    });
    expect(native.state.session?.accessToken).toBe(renewed.accessToken);
  });

  it("refuses to renew over a native session of another user", async () => {
    await signedIn();
    native.externalWrite({
      accessToken: jwt({ sub: "usr_else" }),
      refreshToken: "r",
      expiresAt: Date.now() + 1e6,
      orgId: "org_x",
      userKey: "usr_else:org_x",
    });
    await expect(refreshSession()).rejects.toThrow("session changed");
    expect(readStoredTokens()).toBeNull();
    expect(sim.count("POST", REFRESH)).toBe(0);
  });

  it.each([["native signed out", (n: FakeNativeControl) => n.externalClear(), false]])(
    "reconcile: %s",
    async (_name, arrange, expected) => {
      await signedIn();
      arrange(native);
      await expect(reconcileWithNative()).resolves.toBe(expected);
      expect(isSignedIn()).toBe(expected);
    },
  );

  it("reconcile writes the local session to an empty file with the all-null guard", async () => {
    const set = localSet();
    storeTokens(set, undefined, false);
    await expect(reconcileWithNative()).resolves.toBe(true);
    const write = native.writes().at(-1)!;
    expect(write.args.expectedSession).toEqual({
      accessToken: null,
      refreshToken: null,
      userKey: null,
      updatedAt: null,
    });
    expect(native.state.session?.accessToken).toBe(set.accessToken);
  });

  it("reconcile takes a native session of another user after clearing the old one", async () => {
    storeTokens(localSet(), "old co · old user", false);
    const other = {
      accessToken: jwt({ sub: "usr_cli" }),
      refreshToken: "cli-r",
      expiresAt: Date.now() + 1e6,
      orgId: "org_cli",
      userKey: "usr_cli:org_cli",
      scopes: ["a"],
    };
    native.externalWrite(other);
    const users = vi.fn();
    onUserChanged(users);
    await expect(reconcileWithNative()).resolves.toBe(true);
    expect(readStoredTokens()).toMatchObject({ accessToken: other.accessToken, orgId: "org_cli", scopes: ["a"] });
    expect(localUserKey()).toBe("usr_cli:org_cli");
    expect(storedDisplayName()).toBe("用户");
    expect(users).toHaveBeenLastCalledWith("usr_cli:org_cli", null);
  });

  it("reconcile leaves an equal session alone", async () => {
    await signedIn();
    const g = sessionGeneration();
    await expect(reconcileWithNative()).resolves.toBe(true);
    expect(sessionGeneration()).toBe(g);
  });

  it.each<[string, (native: FakeNativeControl) => InstallOptions | void, boolean, boolean]>([
    ["nothing stored: known signed out", () => {}, true, false],
    [
      "a session stored by the command-line tool: known signed in",
      (n) =>
        void n.externalWrite({
          accessToken: jwt({ sub: "usr_x" }),
          refreshToken: "rt-x",
          expiresAt: Date.now() + 3_600_000,
          orgId: "org_x",
        }),
      true,
      true,
    ],
    ["a signed-out marker: known signed out", (n) => void n.externalClear(), true, false],
    [
      "an unreadable file: not known",
      (n) => n.failNext("read_session_credential", "failed to read the session file: Input/output error"),
      false,
      false,
    ],
    ["a bridge that does not answer in time: not known", () => ({ delayMs: 60_000 }), false, false],
  ])("reconciles before the first render: %s", async (_name, arrange, known, signedInAfter) => {
    const options = arrange(native);
    if (options) {
      removeFakeBridge();
      native = installFakeBridge(options);
    }
    expect(reconcileIsImmediate()).toBe(false);
    const settled = reconcileAtStart(250);
    await vi.advanceTimersByTimeAsync(250);
    await expect(settled).resolves.toBe(known);
    expect(sessionSettledAtStart()).toBe(known);
    expect(reconcileIsImmediate()).toBe(known);
    expect(isSignedIn()).toBe(signedInAfter);
    if (!known) return;
    // A later change of the session ends what the start knew.
    if (signedInAfter) clearLocalSession();
    else storeTokens(localSet(), undefined, false);
    expect(sessionSettledAtStart()).toBe(false);
    expect(reconcileIsImmediate()).toBe(false);
  });

  it("signs out natively first, then locally and at the platform", async () => {
    await signedIn();
    await signOut();
    expect(native.state.loggedOut).toBe(true);
    expect(native.state.session).toBeNull();
    expect(readStoredTokens()).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/login");
  });
});

describe("mock switch", () => {
  it("hands out placeholder tokens without calling the platform", async () => {
    vi.stubEnv("VITE_MOCK_AUTH", "true");
    const pending = signIn(DEMO);
    await vi.advanceTimersByTimeAsync(800);
    const set = await pending;
    expect(set.expiresAt).toBe(Date.now() + 86_400_000);
    await commitSignIn(set, "demo · admin");
    expect(isSignedIn()).toBe(true);
    await expect(refreshSession()).resolves.toEqual(set);
    await signOut({ redirectTo: null });
    expect(sim.requests).toEqual([]);
  });
});

describe("API base", () => {
  it("uses the build setting", async () => {
    vi.stubEnv("VITE_API_BASE", "http://127.0.0.1:4200/api/v1/");
    await signIn(DEMO);
    expect(sim.requests).toEqual(["POST /api/v1/auth/headless-login"]);
    expect(API_BASE).toBe("http://127.0.0.1:4200/api/v1");
  });
});

describe("a call the platform answers with 401", () => {
  const ME = "/api/v1/users/me";

  /** The platform refuses the next `times` requests to `path` with 401, then answers normally. */
  function refuseNext(path: string, times = 1) {
    const inner = globalThis.fetch;
    vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
      const req = new Request(input, init);
      if (times > 0 && new URL(req.url).pathname === path) {
        times -= 1;
        return new Response(JSON.stringify({ message: "token 无效" }), { status: 401 });
      }
      return inner(req);
    });
  }

  it("renews the session and sends the call once more with the new token", async () => {
    const first = await signedIn();
    refuseNext(ME);
    const res = await request("/users/me");
    expect(res.status).toBe(200);
    expect(sim.count("POST", REFRESH)).toBe(1);
    expect(currentAccessToken()).not.toBe(first.accessToken);
    expect(sim.lastHeaders().get("authorization")).toBe(`Bearer ${currentAccessToken()}`);
    expect(sessionEndNotice()).toBeNull();
  });

  it("after a platform restart ends the session as expired (the 401 goes to the caller)", async () => {
    await signedIn();
    sim = await startSim(); // a restarted platform: new signing key, no refresh tokens
    const res = await request("/users/me");
    expect(res.status).toBe(401);
    expect(sim.requests).toEqual([`GET ${ME}`, `POST ${REFRESH}`]);
    expect(readStoredTokens()).toBeNull();
    expect(sessionEndNotice()).toBe(TEXT_SESSION_EXPIRED);
  });

  it("in the desktop shell, never takes the refused session back from the native file", async () => {
    const native = installFakeBridge();
    const set = await signedIn();
    sim = await startSim();
    expect((await request("/users/me")).status).toBe(401);
    expect(readStoredTokens()).toBeNull();
    // The file still holds the session the platform refused.
    expect(native.state.session?.refreshToken).toBe(set.refreshToken);
    await expect(reconcileWithNative()).resolves.toBe(false);
    expect(readStoredTokens()).toBeNull();

    // A newer session from another process (a sign-in with the command-line tool) is taken.
    const next = await signIn(DEMO);
    native.externalWrite({ ...next, userKey: tokenUserKey(next) });
    await expect(reconcileWithNative()).resolves.toBe(true);
    expect(readStoredTokens()?.refreshToken).toBe(next.refreshToken);
    expect(sessionEndNotice()).toBeNull();
  });
});
