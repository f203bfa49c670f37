// Browser storage that never throws: an unusable area (private mode, quota,
// disabled storage) is skipped silently.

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
