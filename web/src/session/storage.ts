// Browser storage that never throws: an unusable area (private mode, quota,
// disabled storage) is skipped silently.
import type { TokenSet } from "./client";

export type StorageKind = "session" | "local";

// Areas that took a write once. The probe writes twice, so it runs once per
// area object, not on every read (a test or a frame may bring another object).
const proven = new WeakSet<Storage>();

function area(kind: StorageKind): Storage | null {
  try {
    const s = kind === "session" ? window.sessionStorage : window.localStorage;
    if (!s) return null;
    if (proven.has(s)) return s;
    s.setItem("__test__", "1");
    s.removeItem("__test__");
    proven.add(s);
    return s;
  } catch {
    return null;
  }
}

export function storageUsable(kind: StorageKind): boolean {
  return area(kind) !== null;
}

export function storageGet(kind: StorageKind, key: string): string | null {
  const s = area(kind);
  if (!s) return null;
  try {
    return s.getItem(key);
  } catch {
    return null;
  }
}

export function storageSet(kind: StorageKind, key: string, value: string): void {
  const s = area(kind);
  if (!s) return;
  try {
    s.setItem(key, value);
  } catch {
    // full or refused: skipped
  }
}

export function storageRemove(kind: StorageKind, key: string): void {
  const s = area(kind);
  if (!s) return;
  try {
    s.removeItem(key);
  } catch {
    // refused: skipped
  }
}

/** Storage keys of the session client. */
export const KEYS = {
  tokens: "pelkor_tokens",
  displayName: "pelkor_display_name",
  avatarUrl: "pelkor_avatar_url",
  authSource: "pelkor_auth_source",
  refreshToken: "refresh_token",
  sessionUserKey: "session_user_key",
  selectedOrgId: "selected_org_id",
  companyName: "company_name",
} as const;

function isTokenSet(value: unknown): value is TokenSet {
  if (value === null || typeof value !== "object") return false;
  const v = value as Record<string, unknown>;
  return typeof v.accessToken === "string" && typeof v.expiresAt === "number";
}

/** The stored token set, or null when absent, unparsable or storage is unusable. */
export function readStoredTokens(): TokenSet | null {
  const raw = storageGet("session", KEYS.tokens);
  if (raw === null) return null;
  try {
    const value: unknown = JSON.parse(raw);
    if (!isTokenSet(value)) return null;
    return {
      accessToken: value.accessToken,
      refreshToken: typeof value.refreshToken === "string" ? value.refreshToken : "",
      idToken: typeof value.idToken === "string" ? value.idToken : "",
      expiresAt: value.expiresAt,
      orgId: typeof value.orgId === "string" ? value.orgId : "",
      ...(Array.isArray(value.scopes) ? { scopes: value.scopes.filter((s) => typeof s === "string") } : {}),
    };
  } catch {
    return null;
  }
}
