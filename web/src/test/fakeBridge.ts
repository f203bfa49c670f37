// In-memory stand-in for the desktop shell's command bridge and session file,
// with the native rules the page relies on: the expected-session guard, the
// logout marker, the no-regression rule, the session lock, "Command X not found" for commands
// this build lacks, and the change events.
//
// `installFakeBridge` is self-contained (no imports, no outer references) so
// the browser end-to-end suite can hand it to page.addInitScript unchanged.

export interface FakeSession {
  version: number;
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string | null;
  scopes: string[];
  updatedAt: number;
  updatedBy: string;
}

export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
  /** "ok", or the error text the call was rejected with. */
  outcome: string;
}

export interface FakeNativeState {
  session: FakeSession | null;
  loggedOut: boolean;
  calls: FakeCall[];
  /** Error texts returned by the next calls of a command, one per call. */
  failures: Record<string, string[]>;
  /** Commands this build lacks (rejected with "Command X not found"). */
  missing: string[];
}

export interface FakeNativeControl {
  state: FakeNativeState;
  /** Another process (the command-line tool) stores a session; emits the change events. */
  externalWrite(session: Partial<FakeSession> & { accessToken: string; refreshToken: string; expiresAt: number }): void;
  /** Another process signs out; emits the change events. */
  externalClear(): void;
  /**
   * Another process takes the session lock: writes, clears and reads after a
   * writer wait until `release` (the holder stores with `externalWrite` first).
   * `waiting` counts the calls held back.
   */
  holdLock(): { release(): void; waiting(): number };
  /** Queues failures for the next calls of a command. */
  failNext(command: string, ...texts: string[]): void;
  emit(event: string, payload: unknown): void;
  writes(): FakeCall[];
}

export interface InstallOptions {
  /** Initial native state. */
  state?: Partial<FakeNativeState>;
  /** localStorage key that keeps the native state across page loads (browser end-to-end). */
  persistKey?: string;
  /** Delay of every reply in ms (0: next microtask). */
  delayMs?: number;
  /** Further commands this build registers (a reply, or a thrown error text). */
  commands?: Record<string, (args: Record<string, unknown>) => unknown>;
}

export function installFakeBridge(options: InstallOptions = {}): FakeNativeControl {
  const w = window as unknown as Record<string, unknown>;
  const persistKey = options.persistKey;
  const load = (): FakeNativeState | null => {
    if (!persistKey) return null;
    try {
      const raw = window.localStorage.getItem(persistKey);
      return raw ? (JSON.parse(raw) as FakeNativeState) : null;
    } catch {
      return null;
    }
  };
  const state: FakeNativeState = load() ?? {
    session: null,
    loggedOut: false,
    calls: [],
    failures: {},
    missing: [],
    ...(options.state ?? {}),
  };
  const save = () => {
    if (!persistKey) return;
    try {
      window.localStorage.setItem(persistKey, JSON.stringify(state));
    } catch {
      // ignore
    }
  };
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  const userKeyOf = (s: FakeSession | null): string => {
    if (!s) return "";
    if (s.userKey) return s.userKey;
    if (s.orgId) return `:${s.orgId}`;
    return "__legacy__";
  };
  const view = () => {
    const s = state.session;
    if (s) {
      return {
        loggedOut: false,
        accessToken: s.accessToken,
        refreshToken: s.refreshToken,
        idToken: s.idToken ?? null,
        expiresAt: s.expiresAt,
        orgId: s.orgId ?? null,
        userKey: userKeyOf(s),
        scopes: s.scopes,
        updatedBy: s.updatedBy,
        updatedAt: s.updatedAt,
      };
    }
    if (state.loggedOut) {
      return {
        loggedOut: true,
        accessToken: "",
        refreshToken: "",
        idToken: null,
        expiresAt: 0,
        orgId: null,
        userKey: "",
        scopes: [],
        updatedBy: "logout",
        updatedAt: 0,
      };
    }
    return null;
  };
  let clock = 0;
  const stamp = () => {
    // Strictly increasing, like a real clock between two writes.
    clock = Math.max(clock + 1, Date.now());
    return clock;
  };
  const emit = (event: string, payload: unknown) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler(payload);
      } catch {
        // a failing page handler never stops the others
      }
    }
  };
  const announce = (before: string) => {
    emit("pelkor-session-changed", null);
    const after = state.session ? userKeyOf(state.session) : null;
    if ((state.session ? after : "") !== before) emit("pelkor-identity-changed", after);
  };

  const write = (args: Record<string, unknown>) => {
    const required = ["accessToken", "refreshToken", "expiresAt", "scopes", "updatedBy"];
    for (const key of required) {
      if (args[key] === undefined || args[key] === null)
        throw `invalid args \`${key}\` for command \`write_session_credential\``;
    }
    if (!Number.isInteger(args.expiresAt)) throw "invalid args `expiresAt` for command `write_session_credential`";
    const next: FakeSession = {
      version: 1,
      accessToken: String(args.accessToken),
      refreshToken: String(args.refreshToken),
      idToken: (args.idToken as string | null | undefined) ?? null,
      expiresAt: args.expiresAt as number,
      orgId: (args.orgId as string | null | undefined) ?? null,
      userKey: (args.userKey as string | null | undefined) ?? null,
      scopes: args.scopes as string[],
      updatedBy: String(args.updatedBy),
      updatedAt: stamp(),
    };
    const guard = args.expectedSession as Record<string, unknown> | null | undefined;
    const stored = state.session;
    if (guard) {
      const none = (k: string) => guard[k] === undefined || guard[k] === null;
      if (!stored) {
        const allNone = ["accessToken", "refreshToken", "userKey", "updatedAt"].every(none);
        if (!allNone || state.loggedOut) throw "session changed";
      } else if (
        guard.accessToken !== stored.accessToken ||
        guard.refreshToken !== stored.refreshToken ||
        guard.userKey !== userKeyOf(stored) ||
        guard.updatedAt !== stored.updatedAt
      ) {
        throw "session changed";
      }
    }
    // No regression: the same user's expiry never moves backwards.
    if (stored && userKeyOf(stored) === userKeyOf(next) && next.expiresAt < stored.expiresAt) return null;
    const before = stored ? userKeyOf(stored) : "";
    state.session = next;
    state.loggedOut = false;
    queueMicrotask(() => announce(before));
    return null;
  };
  const clear = () => {
    const before = state.session ? userKeyOf(state.session) : "";
    state.session = null;
    state.loggedOut = true;
    queueMicrotask(() => announce(before));
    return null;
  };

  const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
    read_session_credential: () => view(),
    write_session_credential: write,
    clear_session_credential: clear,
    set_daemon_user_token: () => null,
    ...options.commands,
  };

  let lock: { released: Promise<void>; waiting: number } | null = null;
  const takesLock = (command: string, args: Record<string, unknown>) =>
    command === "write_session_credential" ||
    command === "clear_session_credential" ||
    (command === "read_session_credential" && args.afterWriter === true);

  const invoke = (command: string, args: Record<string, unknown> = {}): Promise<unknown> =>
    lock && takesLock(command, args ?? {})
      ? (lock.waiting++, lock.released.then(() => invoke(command, args)))
      : callNow(command, args);

  const callNow = (command: string, args: Record<string, unknown> = {}): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const run = () => {
        const record: FakeCall = { command, args: JSON.parse(JSON.stringify(args ?? {})), outcome: "ok" };
        state.calls.push(record);
        try {
          const queued = state.failures[command];
          if (queued && queued.length > 0) throw queued.shift();
          const handler = handlers[command];
          if (!handler || state.missing.includes(command)) throw `Command ${command} not found`;
          const reply = handler(args ?? {});
          save();
          resolve(reply);
        } catch (error) {
          record.outcome = String(error);
          save();
          reject(String(error));
        }
      };
      if (options.delayMs) setTimeout(run, options.delayMs);
      else queueMicrotask(run);
    });

  const listen = (event: string, handler: (payload: unknown) => void): Promise<() => void> => {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    set.add(handler);
    return Promise.resolve(() => {
      set.delete(handler);
    });
  };

  const control: FakeNativeControl = {
    state,
    externalWrite(session) {
      const before = state.session ? userKeyOf(state.session) : "";
      state.session = {
        version: 1,
        idToken: null,
        orgId: null,
        userKey: null,
        scopes: [],
        updatedBy: "cli",
        ...session,
        updatedAt: stamp(),
      };
      state.loggedOut = false;
      save();
      announce(before);
    },
    externalClear() {
      const before = state.session ? userKeyOf(state.session) : "";
      state.session = null;
      state.loggedOut = true;
      save();
      announce(before);
    },
    holdLock() {
      let release = () => {};
      const held = { released: new Promise<void>((resolve) => (release = resolve)), waiting: 0 };
      lock = held;
      return {
        release() {
          if (lock === held) lock = null;
          release();
        },
        waiting: () => held.waiting,
      };
    },
    failNext(command, ...texts) {
      state.failures[command] = [...(state.failures[command] ?? []), ...texts];
      save();
    },
    emit,
    writes: () => state.calls.filter((c) => c.command === "write_session_credential"),
  };
  w.__PELKOR_BRIDGE__ = { invoke, listen };
  w.__FAKE_NATIVE__ = control;
  return control;
}

export function removeFakeBridge(): void {
  const w = window as unknown as Record<string, unknown>;
  delete w.__PELKOR_BRIDGE__;
  delete w.__FAKE_NATIVE__;
}
