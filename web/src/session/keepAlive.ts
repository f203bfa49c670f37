// Keeps the token set fresh: every minute, on focus, when the browser comes
// back online and when the page becomes visible.
import { currentTokens, reconcileWithNative, refreshSession, type SessionOptions } from "./client";

export const KEEP_ALIVE_INTERVAL_MS = 60_000;
/** Renew when the token expires within this window (or has expired). */
export const RENEW_AHEAD_MS = 300_000;

export function keepAliveTick(options: SessionOptions = {}): void {
  const set = currentTokens();
  if (!set) {
    void reconcileWithNative(options).catch(() => undefined);
    return;
  }
  if (set.expiresAt - Date.now() <= RENEW_AHEAD_MS) {
    void refreshSession(set.orgId || undefined, options).catch(() => undefined);
  }
}

/** Installs the keep-alive; returns a function that removes it. */
export function startKeepAlive(options: SessionOptions = {}): () => void {
  const tick = () => keepAliveTick(options);
  const onVisible = () => {
    if (document.visibilityState === "visible") tick();
  };
  const timer = setInterval(tick, KEEP_ALIVE_INTERVAL_MS);
  window.addEventListener("focus", tick);
  window.addEventListener("online", tick);
  document.addEventListener("visibilitychange", onVisible);
  return () => {
    clearInterval(timer);
    window.removeEventListener("focus", tick);
    window.removeEventListener("online", tick);
    document.removeEventListener("visibilitychange", onVisible);
  };
}
