// The page's side of the desktop command bridge. The desktop shell injects
// `window.__PELKOR_BRIDGE__` at document start; in an ordinary browser it is
// absent and every caller falls back to browser-only behaviour. This module is
// the only code that touches that global.

/** Reply of `read_session_credential`. */
export interface SessionReadView {
  loggedOut: boolean;
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string;
  scopes: string[];
  updatedBy: string;
  updatedAt: number;
}

/** `expectedSession` of `write_session_credential`: what the caller believes is stored. */
export interface SessionWriteGuard {
  accessToken: string | null;
  refreshToken: string | null;
  userKey: string | null;
  updatedAt: number | null;
}

export interface WriteSessionArgs {
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string | null;
  scopes: string[];
  updatedBy: string;
  expectedSession?: SessionWriteGuard | null;
}

/** The commands this application registers natively, with their argument and reply types. */
export interface NativeCommands {
  read_session_credential: { args: { afterWriter?: boolean }; reply: SessionReadView | null };
  write_session_credential: { args: WriteSessionArgs; reply: null };
  clear_session_credential: { args: Record<string, never>; reply: null };
  set_daemon_user_token: { args: { token: string; apiBase: string; orgId: string | null }; reply: null };
  // The agent runtime's commands: registered only by builds that know a runtime.
  get_openclaw_status: { args: Record<string, never>; reply: { status: string } };
  get_openclaw_endpoint: {
    args: Record<string, never>;
    reply: { ws_url: string; token: string; version?: string } | null;
  };
  start_openclaw_runtime: { args: { jwt: string; coreBaseUrl: string; enterpriseId: string | null }; reply: null };
  refresh_openclaw_jwt: { args: { jwt: string; enterpriseId: string | null } | Record<string, never>; reply: null };
  install_openclaw_skill: { args: { slug: string; jwt: string | null; enterpriseId: string | null }; reply: null };
  uninstall_openclaw_skill: { args: { slug: string }; reply: null };
  resync_openclaw_agents: { args: { jwt: string | null; enterpriseId: string | null }; reply: null };
}

/** Events the native side emits, with their payloads. */
export interface NativeEvents {
  "pelkor-session-changed": null;
  "pelkor-identity-changed": string | null;
  "app:custom": unknown;
  "app:switch-panel": unknown;
  "openclaw-download-progress": { phase: string; downloaded?: number; total?: number };
  "openclaw-restarted": null;
  // A file the page downloaded, saved under its final (unique) path, or why it was not.
  "pelkor-download-finished": { path: string; fileName: string; folder: string };
  "pelkor-download-failed": { fileName: string; error: string };
}

export type Unlisten = () => void;

/** Shape of the global object injected by the desktop shell. */
export interface PelkorBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __PELKOR_BRIDGE__?: PelkorBridge;
  }
}

/** A failed native command; `message` is the command's own error text, unwrapped. */
export class NativeCommandError extends Error {
  readonly command: string;
  constructor(command: string, text: string) {
    super(text);
    this.name = "NativeCommandError";
    this.command = command;
  }
}

function bridge(): PelkorBridge | undefined {
  if (typeof window === "undefined") return undefined;
  const b = window.__PELKOR_BRIDGE__;
  return b && typeof b.invoke === "function" && typeof b.listen === "function" ? b : undefined;
}

/** True inside the desktop shell (the bridge object is present). */
export function isDesktopShell(): boolean {
  return bridge() !== undefined;
}

function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}

/**
 * Calls a native command. Rejects with a NativeCommandError carrying the
 * command's error text (the bridge rejects with the bare string). Outside the
 * desktop shell it rejects too: callers check `isDesktopShell()` first.
 */
export function invoke<C extends keyof NativeCommands>(
  command: C,
  args?: NativeCommands[C]["args"],
): Promise<NativeCommands[C]["reply"]>;
export function invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
export async function invoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const b = bridge();
  if (!b) throw new NativeCommandError(command, "desktop bridge unavailable");
  try {
    return await b.invoke(command, args ?? {});
  } catch (reason) {
    throw new NativeCommandError(command, errorText(reason));
  }
}

/** Subscribes to a native event; outside the desktop shell a no-op unsubscribe. */
export function listen<E extends keyof NativeEvents>(
  event: E,
  handler: (payload: NativeEvents[E]) => void,
): Promise<Unlisten>;
export function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
export async function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  const b = bridge();
  if (!b) return () => {};
  return b.listen(event, handler);
}
