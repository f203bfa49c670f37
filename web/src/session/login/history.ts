// Per-device sign-in history and the session-scoped saved passwords.
//
// Passwords are stored only encrypted (AES-GCM, fresh 12-byte IV each time)
// under a key that lives in session storage: once the browser session ends the
// key is gone and the saved passwords read as absent.
import { storageGet, storageRemove, storageSet } from "../storage";

export const HISTORY_KEY = "pelkor_login_history";
export const ENC_KEY = "pelkor_enc_key";
export const HISTORY_LIMIT = 10;

export interface HistoryRecord {
  company: string;
  username: string;
}

export interface LoginHistory {
  records: HistoryRecord[];
  savedPasswords: Record<string, string>;
}

/** Replaces the built-in saved-password store. */
export interface PasswordStore {
  load(company: string, username: string): Promise<string | null>;
  save(company: string, username: string, password: string): Promise<void>;
  clear(company: string, username: string): Promise<void>;
}

const empty = (): LoginHistory => ({ records: [], savedPasswords: {} });

export const pairKey = (company: string, username: string) => `${company}::${username}`;

export function loadHistory(): LoginHistory {
  const raw = storageGet("local", HISTORY_KEY);
  if (!raw) return empty();
  try {
    const value = JSON.parse(raw) as Partial<LoginHistory> | null;
    const records = Array.isArray(value?.records)
      ? value.records.filter(
          (r): r is HistoryRecord => !!r && typeof r.company === "string" && typeof r.username === "string",
        )
      : [];
    const saved: Record<string, string> = {};
    if (value?.savedPasswords && typeof value.savedPasswords === "object") {
      for (const [k, v] of Object.entries(value.savedPasswords)) if (typeof v === "string") saved[k] = v;
    }
    return { records, savedPasswords: saved };
  } catch {
    return empty();
  }
}

export function saveHistory(history: LoginHistory): void {
  storageSet("local", HISTORY_KEY, JSON.stringify(history));
}

/** Moves the pair to the front, replacing the company's older entry, keeping ten. */
export function withRecord(history: LoginHistory, company: string, username: string): LoginHistory {
  const records = [{ company, username }, ...history.records.filter((r) => r.company !== company)].slice(
    0,
    HISTORY_LIMIT,
  );
  return { ...history, records };
}

/** Drops a company and every password saved for it. */
export function withoutCompany(history: LoginHistory, company: string): LoginHistory {
  const prefix = `${company}::`;
  const savedPasswords = Object.fromEntries(
    Object.entries(history.savedPasswords).filter(([k]) => !k.startsWith(prefix)),
  );
  return { records: history.records.filter((r) => r.company !== company), savedPasswords };
}

export function recordLogin(company: string, username: string): LoginHistory {
  const next = withRecord(loadHistory(), company, username);
  saveHistory(next);
  return next;
}

export function deleteCompany(company: string): LoginHistory {
  const next = withoutCompany(loadHistory(), company);
  saveHistory(next);
  return next;
}

export function clearHistory(): void {
  storageRemove("local", HISTORY_KEY);
  storageRemove("session", ENC_KEY);
}

// --- encryption ------------------------------------------------------------

function toBase64(bytes: Uint8Array): string {
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

async function importKey(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return crypto.subtle.importKey("raw", raw, { name: "AES-GCM" }, false, ["encrypt", "decrypt"]);
}

/** The session's key; with `create`, generated when missing or unreadable. */
async function sessionKey(create: boolean): Promise<CryptoKey | null> {
  const stored = storageGet("session", ENC_KEY);
  if (stored) {
    try {
      const raw = fromBase64(stored);
      if (raw.length === 32) return await importKey(raw);
    } catch {
      // unreadable: replaced below when allowed
    }
  }
  if (!create) return null;
  const raw = crypto.getRandomValues(new Uint8Array(32));
  storageSet("session", ENC_KEY, toBase64(raw));
  // Read back: when session storage is unusable nothing could be decrypted later.
  if (storageGet("session", ENC_KEY) !== toBase64(raw)) return null;
  return importKey(raw);
}

export async function encryptPassword(password: string): Promise<string | null> {
  const key = await sessionKey(true);
  if (!key) return null;
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const sealed = new Uint8Array(
    await crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, new TextEncoder().encode(password)),
  );
  const out = new Uint8Array(iv.length + sealed.length);
  out.set(iv);
  out.set(sealed, iv.length);
  return toBase64(out);
}

export async function decryptPassword(sealed: string): Promise<string | null> {
  const key = await sessionKey(false);
  if (!key) return null;
  try {
    const bytes = fromBase64(sealed);
    const plain = await crypto.subtle.decrypt({ name: "AES-GCM", iv: bytes.slice(0, 12) }, key, bytes.slice(12));
    return new TextDecoder().decode(plain);
  } catch {
    return null;
  }
}

/** The built-in store: encrypted entries inside the history. */
export const builtInPasswordStore: PasswordStore = {
  async load(company, username) {
    const sealed = loadHistory().savedPasswords[pairKey(company, username)];
    return sealed ? decryptPassword(sealed) : null;
  },
  async save(company, username, password) {
    const sealed = await encryptPassword(password);
    if (!sealed) return;
    const history = loadHistory();
    history.savedPasswords[pairKey(company, username)] = sealed;
    saveHistory(history);
  },
  async clear(company, username) {
    const history = loadHistory();
    delete history.savedPasswords[pairKey(company, username)];
    saveHistory(history);
  },
};
