// The space's local keys. Every key is prefixed with the signed-in user and
// organisation so that the next person on this machine never sees (or
// flushes) the previous one's queue, drafts, history or titles.
import { fromBase64Url } from "../gateway/base64url";

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** The user id (`sub`) of an access token, or "" when it cannot be read. */
export function tokenSubject(accessToken: string | null | undefined): string {
  const part = accessToken?.split(".")[1];
  if (!part) return "";
  try {
    const claims: unknown = JSON.parse(new TextDecoder().decode(fromBase64Url(part)));
    const sub = claims && typeof claims === "object" ? (claims as { sub?: unknown }).sub : undefined;
    return typeof sub === "string" ? sub : "";
  } catch {
    return "";
  }
}

/** The prefix of one user's keys in one organisation. */
export function scopePrefix(userId: string, orgId: string | null | undefined): string {
  return `quorin:${encodeURIComponent(userId || "-")}:${encodeURIComponent(orgId || "-")}:`;
}

export type KeyName = "queue" | "dead-letter" | "draft" | "input-history" | "pinned" | "edit";

export interface SpaceStorage {
  key(name: KeyName, sessionKey: string): string;
  titlesKey: string;
  readJson<T>(key: string, fallback: T): T;
  writeJson(key: string, value: unknown, removeWhenEmpty?: boolean): void;
  readText(key: string): string;
  writeText(key: string, value: string): void;
}

/** Storage for one user and organisation; reading or writing never throws. */
export function spaceStorage(store: StorageLike | null, prefix: string): SpaceStorage {
  const readText = (key: string) => {
    try {
      return store?.getItem(key) ?? "";
    } catch {
      return "";
    }
  };
  const remove = (key: string) => {
    try {
      store?.removeItem(key);
    } catch {
      /* storage failures are ignored */
    }
  };
  const writeText = (key: string, value: string) => {
    if (!value) return remove(key);
    try {
      store?.setItem(key, value);
    } catch {
      /* storage failures are ignored */
    }
  };
  return {
    key: (name, sessionKey) => `${prefix}openclaw:${name}:${sessionKey}`,
    titlesKey: `${prefix}openclaw:session-titles`,
    readText,
    writeText,
    readJson<T>(key: string, fallback: T): T {
      const raw = readText(key);
      if (!raw) return fallback;
      try {
        const value: unknown = JSON.parse(raw);
        return Array.isArray(fallback) === Array.isArray(value) && value !== null ? (value as T) : fallback;
      } catch {
        return fallback;
      }
    },
    writeJson(key, value, removeWhenEmpty = true) {
      if (removeWhenEmpty && Array.isArray(value) && value.length === 0) return remove(key);
      writeText(key, JSON.stringify(value));
    },
  };
}

/** Decodes a dropped URI line; a malformed escape keeps the text as it came. */
export function safeDecodeUri(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** Dropped text: each non-blank line, "file://" removed, decoded and shell-quoted, joined by spaces. */
export function droppedText(raw: string): string {
  const items = raw
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l)
    .map((l) => safeDecodeUri(l.replace(/^file:\/\//, "")))
    .map((l) => `'${l.replace(/'/g, "'\\''")}'`);
  return items.length ? `${items.join(" ")} ` : "";
}

/** An id put into a URL path: non-empty, not "." or "..", no separators. */
export function isSafePathId(id: string): boolean {
  return id !== "" && id !== "." && id !== ".." && !/[/\\?#%]/.test(id) && ![...id].some((c) => c < " ");
}

/** A skill slug the native side may use as a folder name. */
export function isSafeSlug(slug: string): boolean {
  return /^[a-z0-9][a-z0-9._-]{0,63}$/i.test(slug) && !slug.includes("..");
}
