import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  commitSignIn,
  isSignedIn,
  listenNativeChanges,
  onTokensChanged,
  readStoredTokens,
  reconcileWithNative,
  refreshSession,
  sessionSettledAtStart,
  signIn,
  signOut,
  SESSION_CHANGED,
  SessionUnknownError,
  storedDisplayName,
  type Credentials,
  type TokenSet,
} from "./client";
import { KEEP_ALIVE_INTERVAL_MS, startKeepAlive } from "./keepAlive";
import { KEYS, storageSet } from "./storage";

export interface AuthState {
  isAuthenticated: boolean;
  isLoading: boolean;
  tokens: TokenSet | null;
  displayName: string | null;
  error: string | null;
}

export interface AuthContextValue extends AuthState {
  login(credentials: Credentials): Promise<void>;
  logout(): Promise<boolean>;
  refresh(orgId?: string): Promise<TokenSet>;
  sync(): void;
}

const AuthContext = createContext<AuthContextValue | null>(null);

export interface AuthProviderProps {
  children?: ReactNode;
  /** Called once at mount with the initial (empty) tokens. */
  onAuthInit?: (tokens: TokenSet | null) => void;
  /** Name of the build setting holding the API base. */
  apiBaseEnv?: string;
}

const INITIAL: AuthState = { isAuthenticated: false, isLoading: true, tokens: null, displayName: null, error: null };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function currentState(): AuthState {
  return {
    isAuthenticated: isSignedIn(),
    isLoading: false,
    tokens: readStoredTokens(),
    displayName: storedDisplayName(),
    error: null,
  };
}

function sameState(a: AuthState, b: AuthState): boolean {
  return (
    a.isAuthenticated === b.isAuthenticated &&
    a.isLoading === b.isLoading &&
    a.displayName === b.displayName &&
    a.error === b.error &&
    JSON.stringify(a.tokens) === JSON.stringify(b.tokens)
  );
}

export function AuthProvider({ children, onAuthInit, apiBaseEnv }: AuthProviderProps) {
  // A session reconciled before the first render starts from its outcome: no
  // loading frame, no redirect through the guard's spinner.
  const [state, setState] = useState<AuthState>(() => (sessionSettledAtStart() ? currentState() : INITIAL));
  const initRef = useRef(onAuthInit);
  const options = useMemo(() => (apiBaseEnv ? { apiBaseEnv } : {}), [apiBaseEnv]);

  // An unchanged session keeps its state object, so the mount reconciliation
  // after a start that already knew the outcome re-renders nothing.
  const sync = useCallback(() => {
    const next = currentState();
    setState((prev) => (sameState(prev, next) ? prev : next));
  }, []);

  useEffect(() => {
    initRef.current?.(INITIAL.tokens);
  }, []);

  useEffect(() => {
    let alive = true;
    let unknown = false;
    // While the native session cannot be read the provider stays loading (the
    // guard neither shows the console nor sends anyone to sign in) and asks
    // again on focus, on reconnect and every minute.
    const settle = () => {
      reconcileWithNative(options).then(
        () => {
          unknown = false;
          if (alive) sync();
        },
        (error: unknown) => {
          if (!alive) return;
          if (error instanceof SessionUnknownError && !isSignedIn()) {
            unknown = true;
            setState((s) => ({ ...s, isAuthenticated: false, isLoading: true, error: error.message }));
          } else {
            unknown = false;
            sync();
          }
        },
      );
    };
    const retry = () => {
      if (unknown) settle();
    };
    settle();
    const offTokens = onTokensChanged(() => {
      unknown = false;
      sync();
    });
    const offNative = listenNativeChanges(options);
    const stopKeepAlive = startKeepAlive(options);
    const timer = setInterval(retry, KEEP_ALIVE_INTERVAL_MS);
    window.addEventListener("focus", retry);
    window.addEventListener("online", retry);
    return () => {
      alive = false;
      offTokens();
      offNative();
      stopKeepAlive();
      clearInterval(timer);
      window.removeEventListener("focus", retry);
      window.removeEventListener("online", retry);
    };
  }, [options, sync]);

  const login = useCallback(
    async (credentials: Credentials) => {
      setState((s) => ({ ...s, isLoading: true, error: null }));
      try {
        const set = await signIn(credentials, options);
        await commitSignIn(set, `${credentials.companyName} · ${credentials.username}`);
        storageSet("session", KEYS.authSource, "login");
        sync();
        if (!isSignedIn()) throw new Error(SESSION_CHANGED);
      } catch (error) {
        setState((s) => ({ ...s, isLoading: false, error: messageOf(error) || "登录失败" }));
        throw error;
      }
    },
    [options, sync],
  );

  const logout = useCallback(async () => {
    try {
      await signOut({ ...options, redirectTo: null });
      return true;
    } catch (error) {
      setState((s) => ({ ...s, error: messageOf(error) }));
      return false;
    }
  }, [options]);

  const refresh = useCallback(
    async (orgId?: string) => {
      try {
        return await refreshSession(orgId, options);
      } finally {
        sync();
      }
    },
    [options, sync],
  );

  const value = useMemo<AuthContextValue>(
    () => ({ ...state, login, logout, refresh, sync }),
    [state, login, logout, refresh, sync],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth() must be called inside <AuthProvider>");
  return value;
}
