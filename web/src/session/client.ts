// Session client: the page's half of the shared login.
//
// It signs in against the platform, keeps the token set in browser storage,
// renews it ahead of expiry, signs out, and — inside the desktop shell — keeps
// its copy in step with the native session file through the three credential
// commands and the two change events.
//
// Two rules hold everywhere below:
// - `sessionGeneration` moves on every local change (store, clear, start of a
//   sign-in, start of a sign-out). An asynchronous operation notes it when it
//   starts and drops its result when it has moved, so a slow answer never
//   overwrites a newer session.
// - Native calls run one after another, and renewals write back with the
//   expected-session guard, so the console never overwrites a session that the
//   command-line tool or a native renewal stored meanwhile.

import { buildSetting, resolveApiBase, type ApiBaseOptions } from "../api/config";
import { decodeTokenPayload, tokenScopes } from "./jwt";
import {
  invoke,
  isDesktopShell,
  listen,
  NativeCommandError,
  type NativeCommands,
  type SessionReadView,
  type SessionWriteGuard,
  type Unlisten,
} from "./native";
import { KEYS, readStoredTokens, storageGet, storageRemove, storageSet, type StorageKind } from "./storage";

export { readStoredTokens };

// ---------------------------------------------------------------------------
// Types and options

export interface TokenSet {
  accessToken: string;
  refreshToken: string;
  idToken: string;
  expiresAt: number;
  orgId: string;
  scopes?: string[];
}

export interface Credentials {
  companyName: string;
  username: string;
  password: string;
}

export interface SessionOptions extends ApiBaseOptions {
  /** Name of the mock switch (default "VITE_MOCK_AUTH"). */
  mockEnv?: string;
  /** Product checked at sign-in; defaults to the registered product. */
  productId?: string;
}

export interface SignOutOptions extends SessionOptions {
  /** Where to go afterwards by a full page load; null or "" stays (default "/login"). */
  redirectTo?: string | null;
  onAfterClear?: () => void;
}

export type TokensListener = (tokens: TokenSet | null) => void;
export type UserListener = (identity: string | null, previous: string | null) => void;

// Failure texts shown to the user.
export const SESSION_CHANGED = "session changed";
export const TEXT_LOGIN_FAILED = "登录失败，请检查公司名称、用户名和密码";
export const TEXT_NOT_AUTHORISED = "当前账号未获授权使用此应用，请联系管理员单独授权。";
export const TEXT_RENEW_STALE_REQUEST = "会话已变更，忽略旧续期请求";
export const TEXT_RENEW_STALE_RESPONSE = "会话已变更，忽略旧续期响应";
export const TEXT_SESSION_EXPIRED = "会话已过期，请重新登录";
export const renewFailedText = (status: number) => `会话续期暂时失败（HTTP ${status}），请稍后重试`;

/**
 * The native session file exists but could not be read: whether anyone is
 * signed in is unknown. Never a reason to treat the user as signed out.
 */
export class SessionUnknownError extends Error {
  constructor(cause: string) {
    super(cause);
    this.name = "SessionUnknownError";
  }
}

/** A token that expired less than this long ago is still sent with requests. */
export const GRACE_MS = 30_000;
const MOCK_SIGN_IN_DELAY_MS = 800;
const MOCK_LIFETIME_MS = 86_400_000;
const BUSY_RETRY_DELAYS_MS = [100, 200];
/** Retries of a renewal's native write-back that failed; the last delay repeats. */
export const WRITE_BACK_RETRY_MS = [1_000, 5_000, 30_000, 60_000];

// ---------------------------------------------------------------------------
// In-memory state (one per page)

let generation = 0;
let pendingWrite: Promise<unknown> = Promise.resolve();
let nativeTail: Promise<unknown> = Promise.resolve();
const renewals = new Map<string, Promise<TokenSet>>();
// A renewed set the native file has not taken yet (the platform already
// rotated the refresh token, so it must not be lost), with the guard it is
// written under and the generation at which it was stored locally.
let writeBack: { set: TokenSet; guard: SessionWriteGuard; generation: number; timer: number | null } | null = null;
// The refresh token the platform refused (401) when the session expired. The
// native file may still hold it after a platform restart; adopting it again
// would sign the page in with tokens the platform no longer knows.
let refusedRefreshToken: string | null = null;
// Why the last session ended without a sign-out (the sign-in page says it).
let endNotice: string | null = null;
const tokenListeners = new Set<TokensListener>();
const userListeners = new Set<UserListener>();
let defaultProduct: string | undefined;
// The identity the page booted with counts as announced: otherwise the first
// renewal after a reload would look like a user change and remount the console.
let lastIdentity: string | null = identityOf(readStoredTokens());
// The generation at which the reconciliation before the first render settled
// (see reconcileAtStart); null when none did.
let settledAtStart: number | null = null;

type Navigate = (url: string) => void;
let navigate: Navigate = (url) => window.location.assign(url);

/** Current value of the generation counter. */
export function sessionGeneration(): number {
  return generation;
}

/** The console registers its product at boot; sign-in checks access to it. */
export function registerDefaultProduct(productId: string | undefined): void {
  defaultProduct = productId;
}

/** Replaces full page loads (tests, embedding). Returns the previous navigator. */
export function setPageNavigator(fn: Navigate): Navigate {
  const previous = navigate;
  navigate = fn;
  return previous;
}

/** Full page load of `url` through the current navigator. */
export function pageNavigate(url: string): void {
  navigate(url);
}

/** Forgets all in-memory state; storage is left alone. For tests. */
export function resetSessionClientForTesting(): void {
  generation = 0;
  pendingWrite = Promise.resolve();
  nativeTail = Promise.resolve();
  renewals.clear();
  if (writeBack?.timer != null) clearTimeout(writeBack.timer);
  writeBack = null;
  refusedRefreshToken = null;
  endNotice = null;
  tokenListeners.clear();
  userListeners.clear();
  defaultProduct = undefined;
  lastIdentity = identityOf(readStoredTokens());
  settledAtStart = null;
}

// ---------------------------------------------------------------------------
// Small helpers

const now = () => Date.now();
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function fail(message: string): never {
  throw new Error(message);
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The mock switch: the named build setting (or process variable) equals "true". */
export function isMockAuth(options: Pick<SessionOptions, "mockEnv"> = {}): boolean {
  const name = options.mockEnv ?? "VITE_MOCK_AUTH";
  const fromBuild = buildSetting(name);
  if (fromBuild !== undefined) return fromBuild === "true";
  const proc = (globalThis as { process?: { env?: Record<string, string | undefined> } }).process;
  return proc?.env?.[name] === "true";
}

function mockTokens(orgId?: string): TokenSet {
  // A readable (unsigned) JWT so that user keys and scopes work as usual.
  const payload = btoa(JSON.stringify({ sub: "mock-user", org_id: orgId || "mock-org", scopes: [] }))
    .replace(/=+$/, "")
    .replace(/\+/g, "-")
    .replace(/\//g, "_");
  return {
    accessToken: `mock.${payload}.mock`,
    refreshToken: "mock-refresh-token",
    idToken: "mock-id-token",
    expiresAt: now() + MOCK_LIFETIME_MS,
    orgId: orgId || "mock-org",
    scopes: [],
  };
}

// ---------------------------------------------------------------------------
// Session state queries

/** The stored set unless it expired more than 30 seconds ago. */
export function currentTokens(): TokenSet | null {
  const set = readStoredTokens();
  if (!set) return null;
  return set.expiresAt <= now() - GRACE_MS ? null : set;
}

export function isSignedIn(): boolean {
  const set = currentTokens();
  return set !== null && set.expiresAt > now();
}

/** Access token to send with requests (grace period included), or null. */
/** The credentials the request core reads at the moment of each request (installed at boot). */
export const sessionCredentials = {
  accessToken: (): string | null => currentAccessToken(),
  orgId: (): string | null => currentOrgId(),
  refused: (token: string): Promise<boolean> => renewAfterRefusal(token),
};

/**
 * The platform refused `token` (401 on a call): renew the session. True when a
 * newer token is in place to send the call again with; false when the session
 * could not be renewed (a refused renewal has then ended it as expired).
 */
export async function renewAfterRefusal(token: string): Promise<boolean> {
  const stored = readStoredTokens();
  if (!stored?.accessToken) return false;
  // Renewed meanwhile (another call's 401, the keep-alive): use that.
  if (stored.accessToken !== token) return true;
  try {
    await refreshSession(stored.orgId || undefined);
  } catch {
    return false;
  }
  const next = currentAccessToken();
  return next !== null && next !== token;
}

/** Why the session ended without a sign-out ("会话已过期，请重新登录"), or null. */
export function sessionEndNotice(): string | null {
  return endNotice;
}

export function currentAccessToken(): string | null {
  return currentTokens()?.accessToken || null;
}

/** Selected organisation of the current session, or null. */
export function currentOrgId(): string | null {
  return currentTokens()?.orgId || null;
}

function rawDisplayName(): string | null {
  return storageGet("session", KEYS.displayName) ?? storageGet("local", KEYS.displayName);
}

export function storedDisplayName(): string {
  return rawDisplayName() || "用户";
}

/** Scopes of the current session: the stored list, else those carried by the token. */
export function scopeList(): string[] {
  const set = currentTokens();
  if (!set) return [];
  if (Array.isArray(set.scopes)) return set.scopes;
  return tokenScopes(set.accessToken);
}

/** User key of a token set: token subject, ":", organisation id. */
export function tokenUserKey(set: Pick<TokenSet, "accessToken" | "orgId"> | null | undefined): string {
  const payload = decodeTokenPayload(set?.accessToken);
  const sub = payload && typeof payload.sub === "string" ? payload.sub : "";
  return `${sub}:${set?.orgId ?? ""}`;
}

/** User key of the stored session, else the remembered one, else null. */
export function localUserKey(): string | null {
  const set = readStoredTokens();
  if (set?.accessToken) return tokenUserKey(set);
  return storageGet("local", KEYS.sessionUserKey) || null;
}

function identityOf(set: TokenSet | null): string | null {
  return set?.accessToken ? tokenUserKey(set) : null;
}

// ---------------------------------------------------------------------------
// Subscriptions

export function onTokensChanged(listener: TokensListener): () => void {
  tokenListeners.add(listener);
  return () => {
    tokenListeners.delete(listener);
  };
}

export function onUserChanged(listener: UserListener): () => void {
  userListeners.add(listener);
  return () => {
    userListeners.delete(listener);
  };
}

function notify(set: TokenSet | null): void {
  for (const listener of [...tokenListeners]) {
    try {
      listener(set);
    } catch (error) {
      console.warn("[auth] onTokensChanged handler error:", error);
    }
  }
  const identity = identityOf(set);
  if (identity === lastIdentity) return;
  const previous = lastIdentity;
  lastIdentity = identity;
  for (const listener of [...userListeners]) {
    try {
      listener(identity, previous);
    } catch (error) {
      console.warn("[auth] onUserChanged handler error:", error);
    }
  }
}

// ---------------------------------------------------------------------------
// Local store and clear

function writeLocal(set: TokenSet, displayName?: string): void {
  generation++;
  storageSet("session", KEYS.tokens, JSON.stringify(set));
  if (displayName !== undefined) {
    storageSet("local", KEYS.displayName, displayName);
    storageSet("session", KEYS.displayName, displayName);
  }
  if (set.refreshToken) storageSet("local", KEYS.refreshToken, set.refreshToken);
  storageSet("local", KEYS.sessionUserKey, tokenUserKey(set));
  if (set.orgId) storageSet("local", KEYS.selectedOrgId, set.orgId);
}

function clearLocal(): void {
  generation++;
  storageRemove("local", KEYS.refreshToken);
  storageRemove("local", KEYS.selectedOrgId);
  storageRemove("local", KEYS.sessionUserKey);
  storageRemove("session", KEYS.tokens);
  storageRemove("session", KEYS.displayName);
  storageRemove("session", KEYS.authSource);
  for (const kind of ["session", "local"] as const) {
    storageRemove(kind, KEYS.displayName);
    storageRemove(kind, KEYS.avatarUrl);
  }
}

/**
 * Stores a token set locally and (by default) queues an unguarded native write
 * of it. Returns the promise of that write, or a resolved one when none was queued.
 */
export function storeTokens(set: TokenSet, displayName?: string, writeNative = true): Promise<unknown> {
  if (set.accessToken) endNotice = null;
  writeLocal(set, displayName);
  let write: Promise<unknown> = Promise.resolve();
  if (writeNative && set.accessToken && set.refreshToken && Number.isFinite(set.expiresAt)) {
    write = writeNativeSession(set);
  }
  notify(set);
  return write;
}

export function clearLocalSession(): void {
  clearLocal();
  notify(null);
}

// ---------------------------------------------------------------------------
// Native call queue

const MISSING_COMMAND = [/unknown command/i, /command[\s\S]*not found/i, /not found[\s\S]*command/i];

function isMissingCommand(text: string): boolean {
  return MISSING_COMMAND.some((re) => re.test(text));
}

async function callWithRetry(command: keyof NativeCommands, args: Record<string, unknown>): Promise<unknown> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await invoke(command, args as never);
    } catch (error) {
      const text = messageOf(error);
      if (isMissingCommand(text)) return null;
      const delay = BUSY_RETRY_DELAYS_MS[attempt];
      if (text.includes("session lock busy") && delay !== undefined) {
        await sleep(delay);
        continue;
      }
      throw error instanceof NativeCommandError ? error : new NativeCommandError(command, text);
    }
  }
}

/**
 * Runs a native command after every call queued before it. Writes become the
 * pending native write; reads only wait their turn. Outside the desktop shell
 * nothing is called and the result is null.
 */
function nativeCall(
  command: keyof NativeCommands,
  args: Record<string, unknown> = {},
  kind: "write" | "read" = "write",
): Promise<unknown> {
  if (!isDesktopShell()) return Promise.resolve(null);
  const chained = nativeTail.then(() => callWithRetry(command, args));
  nativeTail = chained.catch(() => undefined);
  if (kind === "write") {
    pendingWrite = chained;
    // Mark as handled: a caller that wants the failure awaits pendingNativeWrite().
    chained.catch(() => undefined);
  }
  return chained;
}

/** The promise of the latest native write (resolved when none is pending). */
export function pendingNativeWrite(): Promise<unknown> {
  return pendingWrite;
}

function updatedBy(): string {
  try {
    return window.location.hostname || "desktop";
  } catch {
    return "desktop";
  }
}

function writeNativeSession(set: TokenSet, guard?: SessionWriteGuard): Promise<unknown> {
  const args: Record<string, unknown> = {
    accessToken: set.accessToken,
    refreshToken: set.refreshToken,
    idToken: set.idToken || null,
    expiresAt: Math.trunc(set.expiresAt),
    orgId: set.orgId || null,
    userKey: tokenUserKey(set),
    scopes: set.scopes ?? [],
    updatedBy: updatedBy(),
  };
  if (guard) args.expectedSession = guard;
  return nativeCall("write_session_credential", args);
}

/** The native session; `afterWriter` waits for whoever holds the session lock to finish first. */
async function readNativeView(afterWriter = false): Promise<SessionReadView | null> {
  const reply = await nativeCall("read_session_credential", afterWriter ? { afterWriter } : {}, "read");
  return reply && typeof reply === "object" ? (reply as SessionReadView) : null;
}

function viewUserKey(view: SessionReadView): string {
  return view.userKey || tokenUserKey({ accessToken: view.accessToken, orgId: view.orgId ?? "" });
}

const NULL_GUARD: SessionWriteGuard = { accessToken: null, refreshToken: null, userKey: null, updatedAt: null };

/** Reads what the native file holds now, as the guard for a write-back. */
async function readNativeGuard(): Promise<SessionWriteGuard | null> {
  if (!isDesktopShell()) return null;
  const view = await readNativeView();
  if (!view) return NULL_GUARD;
  const local = localUserKey();
  if (view.loggedOut || (view.accessToken && local !== null && viewUserKey(view) !== local)) {
    clearLocalSession();
    fail(SESSION_CHANGED);
  }
  return {
    accessToken: view.accessToken || null,
    refreshToken: view.refreshToken || null,
    userKey: view.accessToken ? viewUserKey(view) : null,
    updatedAt: typeof view.updatedAt === "number" ? view.updatedAt : null,
  };
}

// ---------------------------------------------------------------------------
// Sign-in

interface PlatformTokens {
  access_token: string;
  refresh_token?: string;
  id_token?: string;
  expires_in: number;
  org_id?: string;
  scopes?: string[];
}

async function platformMessage(res: Response): Promise<string | null> {
  try {
    const body: unknown = await res.json();
    const message = body && typeof body === "object" ? (body as { message?: unknown }).message : undefined;
    return typeof message === "string" && message !== "" ? message : null;
  } catch {
    return null;
  }
}

function expiryFrom(expiresIn: unknown): number {
  return now() + Math.round(Number(expiresIn) * 1000);
}

/** Signs in against the platform and returns the token set; does not store it. */
export async function signIn(credentials: Credentials, options: SessionOptions = {}): Promise<TokenSet> {
  const started = ++generation;
  if (isMockAuth(options)) {
    await sleep(MOCK_SIGN_IN_DELAY_MS);
    if (generation !== started) fail(SESSION_CHANGED);
    return mockTokens();
  }
  const productId = options.productId ?? defaultProduct;
  const res = await fetch(`${resolveApiBase(options)}/auth/headless-login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    credentials: "include",
    body: JSON.stringify({ ...credentials, productId }),
  });
  if (!res.ok) fail((await platformMessage(res)) ?? TEXT_LOGIN_FAILED);
  const body = (await res.json()) as PlatformTokens;
  if (generation !== started) fail(SESSION_CHANGED);
  if (productId && productId !== "launcher") {
    const scopes = Array.isArray(body.scopes) ? body.scopes : [];
    if (!scopes.includes("platform:admin") && !scopes.includes(`launcher:${productId}:read`)) fail(TEXT_NOT_AUTHORISED);
  }
  return {
    accessToken: body.access_token,
    refreshToken: body.refresh_token ?? "",
    idToken: body.id_token || "",
    expiresAt: expiryFrom(body.expires_in),
    orgId: body.org_id ?? "",
    scopes: Array.isArray(body.scopes) ? body.scopes : [],
  };
}

const REMEMBERED_KEYS = [KEYS.displayName, KEYS.avatarUrl, KEYS.authSource] as const;

/**
 * Stores a fresh sign-in (natively too, unguarded) and returns the native
 * write. If that write fails before anything else changed the session, the
 * previous session and its display values come back and the error is rethrown.
 */
export function commitSignIn(set: TokenSet, displayName: string): Promise<void> {
  const previous = readStoredTokens();
  const remembered: Array<[StorageKind, string, string | null]> = [];
  for (const kind of ["session", "local"] as const) {
    for (const key of REMEMBERED_KEYS) remembered.push([kind, key, storageGet(kind, key)]);
  }
  const write = storeTokens(set, displayName, true);
  const noted = generation;
  const result = write.then(
    () => undefined,
    (error: unknown) => {
      if (generation === noted) {
        if (previous) writeLocal(previous);
        else clearLocal();
        for (const [kind, key, value] of remembered) {
          if (value === null) storageRemove(kind, key);
          else storageSet(kind, key, value);
        }
        notify(previous);
      }
      throw error;
    },
  );
  pendingWrite = result;
  result.catch(() => undefined);
  return result;
}

// ---------------------------------------------------------------------------
// Renewal

/** Renews the token set; identical concurrent requests share one renewal. */
export function refreshSession(orgId?: string, options: SessionOptions = {}): Promise<TokenSet> {
  const apiBase = resolveApiBase(options);
  const stored = readStoredTokens();
  const refreshToken = stored?.refreshToken || storageGet("local", KEYS.refreshToken) || "";
  const org = orgId || stored?.orgId || storageGet("local", KEYS.selectedOrgId) || "";
  const key = JSON.stringify([apiBase, org, refreshToken, generation]);
  const pending = renewals.get(key);
  if (pending) return pending;
  const renewal = renewTokens(apiBase, org, refreshToken, options);
  renewals.set(key, renewal);
  const forget = () => {
    if (renewals.get(key) === renewal) renewals.delete(key);
  };
  renewal.then(forget, forget);
  return renewal;
}

async function renewTokens(
  apiBase: string,
  org: string,
  sentToken: string,
  options: SessionOptions,
): Promise<TokenSet> {
  if (isMockAuth(options)) {
    const current = currentTokens();
    if (current) return current;
    const mock = mockTokens(org);
    storeTokens(mock, undefined, false);
    return mock;
  }
  const desktop = isDesktopShell();
  let refreshToken = sentToken;
  if (desktop) {
    const begun = generation;
    const adopted = await adoptNativeSession(org);
    if (adopted) {
      if (adopted.expiresAt > now() + GRACE_MS) return adopted;
      refreshToken = adopted.refreshToken;
    } else if (generation !== begun) {
      fail(TEXT_RENEW_STALE_REQUEST);
    }
  }

  const noted = generation;
  const guard = desktop ? await readNativeGuard() : null;
  if (generation !== noted) fail(TEXT_RENEW_STALE_REQUEST);

  const res = await fetch(`${apiBase}/auth/refresh`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    credentials: "include",
    body: JSON.stringify({ organizationId: org || undefined, refreshToken: refreshToken || undefined }),
  });

  if (res.status === 401 && generation === noted) {
    // Another process may have spent this refresh token under the session
    // lock and not stored its renewal yet: read after it before giving up.
    const adopted = desktop ? await adoptNativeSession(org, true) : null;
    if (adopted) {
      if (adopted.expiresAt > now() + GRACE_MS) return adopted;
      return refreshSession(org, options);
    }
    if (generation !== noted) fail(TEXT_RENEW_STALE_RESPONSE);
    refusedRefreshToken = refreshToken || null;
    endNotice = TEXT_SESSION_EXPIRED;
    clearLocalSession();
    storageRemove("local", KEYS.refreshToken);
    fail(TEXT_SESSION_EXPIRED);
  }
  if (!res.ok) fail(renewFailedText(res.status));

  const body = (await res.json()) as PlatformTokens;
  if (generation !== noted) fail(TEXT_RENEW_STALE_RESPONSE);
  const stored = readStoredTokens();
  const renewed: TokenSet = {
    accessToken: body.access_token,
    refreshToken: body.refresh_token || refreshToken || "",
    idToken: body.id_token || stored?.idToken || "",
    expiresAt: expiryFrom(body.expires_in),
    orgId: body.org_id || org || "",
    scopes: Array.isArray(body.scopes) ? body.scopes : (stored?.scopes ?? []),
  };

  let unsaved = false;
  if (desktop) {
    try {
      await writeNativeSession(renewed, guard ?? NULL_GUARD);
    } catch (error) {
      // Someone else stored a session since we read the guard: take theirs.
      if (messageOf(error).includes(SESSION_CHANGED)) {
        if (generation === noted) await reconcileWithNative(options);
        throw error;
      }
      // Any other failure (the lock stayed busy, the file could not be
      // written): the old refresh token is spent, so keep the renewed set and
      // write it back later under the same guard.
      unsaved = true;
    }
  }
  if (generation !== noted) fail(TEXT_RENEW_STALE_RESPONSE);
  storeTokens(renewed, rawDisplayName() ?? undefined, false);
  if (unsaved) scheduleWriteBack(renewed, guard ?? NULL_GUARD, 0);
  return renewed;
}

function scheduleWriteBack(set: TokenSet, guard: SessionWriteGuard, attempt: number): void {
  if (writeBack?.timer != null) clearTimeout(writeBack.timer);
  const delay = WRITE_BACK_RETRY_MS[Math.min(attempt, WRITE_BACK_RETRY_MS.length - 1)]!;
  const entry = { set, guard, generation, timer: null as number | null };
  entry.timer = setTimeout(() => {
    entry.timer = null;
    void retryWriteBack(entry, attempt);
  }, delay) as unknown as number;
  writeBack = entry;
}

async function retryWriteBack(entry: NonNullable<typeof writeBack>, attempt: number): Promise<void> {
  // A newer local change (another renewal, a sign-out) supersedes this set.
  if (writeBack !== entry || generation !== entry.generation) {
    if (writeBack === entry) writeBack = null;
    return;
  }
  try {
    await writeNativeSession(entry.set, entry.guard);
    if (writeBack === entry) writeBack = null;
  } catch (error) {
    if (writeBack !== entry) return;
    if (messageOf(error).includes(SESSION_CHANGED)) {
      writeBack = null;
      if (generation === entry.generation) await reconcileWithNative().catch(() => false);
      return;
    }
    if (generation === entry.generation) scheduleWriteBack(entry.set, entry.guard, attempt + 1);
    else writeBack = null;
  }
}

/** Whether the native file still holds what the pending write-back was guarded on. */
function awaitingWriteBack(view: SessionReadView | null): boolean {
  if (!writeBack || writeBack.generation !== generation) return false;
  const g = writeBack.guard;
  if (!view) return g.accessToken === null;
  if (view.loggedOut) return false;
  return (view.accessToken || null) === g.accessToken && (view.refreshToken || null) === g.refreshToken;
}

/**
 * Takes over a newer session of the same user and organisation from the
 * native file (stored by the command-line tool or a native renewal).
 */
async function adoptNativeSession(orgId: string, afterWriter = false): Promise<TokenSet | null> {
  const local = localUserKey();
  if (!local || !orgId) return null;
  try {
    const noted = generation;
    const view = await readNativeView(afterWriter);
    if (generation !== noted || !view || view.loggedOut) return null;
    if (!view.accessToken || !view.refreshToken || view.refreshToken === refusedRefreshToken) return null;
    if (viewUserKey(view) !== local || view.orgId !== orgId) return null;
    const stored = readStoredTokens();
    if (stored && view.expiresAt < stored.expiresAt) return null;
    if (stored && view.refreshToken === stored.refreshToken) return null;
    const set: TokenSet = {
      accessToken: view.accessToken,
      refreshToken: view.refreshToken,
      idToken: view.idToken || stored?.idToken || "",
      expiresAt: view.expiresAt,
      orgId: view.orgId,
      scopes: Array.isArray(view.scopes) ? view.scopes : [],
    };
    storeTokens(set, rawDisplayName() ?? undefined, false);
    return set;
  } catch {
    return null;
  }
}

// ---------------------------------------------------------------------------
// Reconciliation with the native session

function sameAsStored(view: SessionReadView, stored: TokenSet | null): boolean {
  if (!stored) return false;
  return (
    view.accessToken === stored.accessToken &&
    view.refreshToken === stored.refreshToken &&
    (view.orgId ?? "") === stored.orgId &&
    view.expiresAt === stored.expiresAt &&
    (view.idToken ?? "") === (stored.idToken ?? "") &&
    JSON.stringify(view.scopes ?? []) === JSON.stringify(stored.scopes ?? [])
  );
}

/** Brings the local session in line with the native one; true when a usable session exists afterwards. */
export async function reconcileWithNative(options: SessionOptions = {}): Promise<boolean> {
  const noted = generation;
  let unreadable: string | null = null;
  if (isDesktopShell()) {
    try {
      let view: SessionReadView | null;
      try {
        view = await readNativeView();
      } catch (error) {
        unreadable = messageOf(error);
        throw error;
      }
      if (generation !== noted) return isSignedIn();
      // The file still holds the tokens our renewal replaced: not a newer
      // session to adopt, but one the pending write-back will replace.
      if (awaitingWriteBack(view)) return isSignedIn();
      if (view?.loggedOut) {
        clearLocalSession();
        return false;
      }
      if (view === null && isSignedIn()) {
        const stored = readStoredTokens();
        // Reaches the file only if nobody signed out or stored a session meanwhile.
        if (stored) await writeNativeSession(stored, NULL_GUARD);
        return true;
      }
      // The session the platform refused is no session to take back.
      const refused = refusedRefreshToken !== null && view?.refreshToken === refusedRefreshToken;
      if (view && !refused && view.accessToken && view.refreshToken && view.orgId && Number.isFinite(view.expiresAt)) {
        const stored = readStoredTokens();
        if (!sameAsStored(view, stored)) {
          if (viewUserKey(view) !== localUserKey()) clearLocalSession();
          storeTokens(
            {
              accessToken: view.accessToken,
              refreshToken: view.refreshToken,
              idToken: view.idToken ?? "",
              expiresAt: view.expiresAt,
              orgId: view.orgId,
              scopes: Array.isArray(view.scopes) ? view.scopes : [],
            },
            undefined,
            false,
          );
        }
        return isSignedIn();
      }
    } catch {
      // Native trouble never blocks the browser-side checks below.
    }
  }
  if (isSignedIn()) return true;
  // An unreadable session file says nothing about who is signed in.
  if (unreadable !== null) throw new SessionUnknownError(unreadable);
  if (generation !== noted && !readStoredTokens()) return false;
  if (!storageGet("local", KEYS.refreshToken)) return false;
  try {
    await refreshSession(undefined, options);
    return true;
  } catch {
    return false;
  }
}

/**
 * Reconciles before the page's first render, so that render can draw the
 * outcome (the sign-in page or the access check) instead of a waiting screen.
 * Waits at most `limitMs`: a bridge that does not answer must not keep the
 * window blank; the page then starts as if this had not run. True when the
 * reconciliation settled in time; an unreadable session file is no outcome.
 */
export async function reconcileAtStart(limitMs: number, options: SessionOptions = {}): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<boolean>((resolve) => {
    timer = setTimeout(() => resolve(false), limitMs);
  });
  const settled = reconcileWithNative(options).then(
    () => true,
    () => false,
  );
  const inTime = await Promise.race([settled, limit]);
  clearTimeout(timer);
  if (inTime) settledAtStart = generation;
  return inTime;
}

/** True while the outcome of reconcileAtStart still holds (no session change since). */
export function sessionSettledAtStart(): boolean {
  return settledAtStart !== null && settledAtStart === generation;
}

/**
 * True when the outcome of `reconcileWithNative` is known without waiting:
 * it settled before the first render and nothing changed since, or there is
 * no native shell to read and either a valid session or no renewal to try.
 * The answer is then `isSignedIn()`, so the first screen can be drawn at once.
 */
export function reconcileIsImmediate(): boolean {
  if (sessionSettledAtStart()) return true;
  return !isDesktopShell() && (isSignedIn() || !storageGet("local", KEYS.refreshToken));
}

/** Quiet time after which a burst of native changes is reconciled once more. */
export const NATIVE_CHANGE_SETTLE_MS = 150;

/**
 * Reconciles on native session or identity changes. A change after a quiet
 * spell is handled at once; further changes within NATIVE_CHANGE_SETTLE_MS of
 * each other are coalesced into one more reconcile once they stop, so a burst
 * from another process costs two reconciles (and their access re-checks and
 * profile reloads), not one per change.
 */
export function listenNativeChanges(options: SessionOptions = {}): () => void {
  if (!isDesktopShell()) return () => {};
  let stopped = false;
  let settle: ReturnType<typeof setTimeout> | null = null;
  let pending = false;
  const unlisteners: Unlisten[] = [];
  const reconcile = () => {
    if (!stopped) void reconcileWithNative(options).catch(() => undefined);
  };
  const onChange = () => {
    if (stopped) return;
    if (settle === null) reconcile();
    else {
      pending = true;
      clearTimeout(settle);
    }
    settle = setTimeout(() => {
      settle = null;
      if (pending) {
        pending = false;
        reconcile();
      }
    }, NATIVE_CHANGE_SETTLE_MS);
  };
  const subscribe = (event: "pelkor-identity-changed" | "pelkor-session-changed") => {
    listen(event, onChange).then(
      (unlisten) => {
        if (stopped) unlisten();
        else unlisteners.push(unlisten);
      },
      () => undefined,
    );
  };
  subscribe("pelkor-identity-changed");
  subscribe("pelkor-session-changed");
  return () => {
    stopped = true;
    if (settle !== null) clearTimeout(settle);
    for (const unlisten of unlisteners.splice(0)) {
      try {
        unlisten();
      } catch {
        // already gone
      }
    }
  };
}

// ---------------------------------------------------------------------------
// Sign-out

export async function signOut(options: SignOutOptions = {}): Promise<void> {
  const started = ++generation;
  endNotice = null;
  // A failed native clear leaves the local session in place.
  await nativeCall("clear_session_credential");
  if (generation !== started) return;
  clearLocalSession();
  const cleared = generation;
  storageRemove("local", KEYS.selectedOrgId);
  storageRemove("local", KEYS.refreshToken);
  options.onAfterClear?.();
  if (generation !== cleared) return;
  if (!isMockAuth(options)) {
    try {
      await fetch(`${resolveApiBase(options)}/auth/logout`, { method: "POST", credentials: "include" });
    } catch {
      // The local session is gone either way.
    }
  }
  const target = options.redirectTo === undefined ? "/login" : options.redirectTo;
  if (target && generation === cleared) navigate(target);
}
