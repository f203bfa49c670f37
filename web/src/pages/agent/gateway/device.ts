// The device identity of the gateway handshake: an Ed25519 key whose id is
// the hex SHA-256 of the raw public key. The record under
// `pelkor.openclaw.device.v1` keeps the public key and the id in clear and
// the private seed only wrapped (AES-GCM) by a non-extractable key that
// lives in IndexedDB, so local storage never holds the secret. Without
// IndexedDB the identity lives for the page load only.
import * as ed from "@noble/ed25519";
import { fromBase64Url, toBase64Url, toHex } from "./base64url";

export const DEVICE_STORAGE_KEY = "pelkor.openclaw.device.v1";

export interface DeviceIdentity {
  /** 32-byte Ed25519 seed, base64url without padding (kept in memory only). */
  privateKey: string;
  publicKey: string;
  id: string;
}

/** What the handshake signs, joined with "|". */
export interface SignatureParts {
  deviceId: string;
  clientId: string;
  clientMode: string;
  role: string;
  scopes: readonly string[];
  ts: number;
  token: string;
  nonce: string;
}

export function signatureInput(p: SignatureParts): string {
  return ["v2", p.deviceId, p.clientId, p.clientMode, p.role, p.scopes.join(","), String(p.ts), p.token, p.nonce].join(
    "|",
  );
}

async function sha256Hex(bytes: Uint8Array): Promise<string> {
  return toHex(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes as BufferSource)));
}

/** The identity of a seed. */
export async function identityFromSeed(seed: Uint8Array): Promise<DeviceIdentity> {
  const pub = await ed.getPublicKeyAsync(seed);
  return { privateKey: toBase64Url(seed), publicKey: toBase64Url(pub), id: await sha256Hex(pub) };
}

/** Ed25519 signature (base64url) of the handshake text. */
export async function signHandshake(identity: DeviceIdentity, parts: SignatureParts): Promise<string> {
  const sig = await ed.signAsync(new TextEncoder().encode(signatureInput(parts)), fromBase64Url(identity.privateKey));
  return toBase64Url(sig);
}

/** Wraps and unwraps the seed; null when the platform has no protected storage. */
export interface KeyVault {
  wrap(seed: Uint8Array): Promise<{ iv: string; data: string }>;
  unwrap(sealed: { iv: string; data: string }): Promise<Uint8Array>;
}

interface StoredRecord {
  version: 1;
  publicKey: string;
  id: string;
  sealed: { iv: string; data: string };
}

function readRecord(storage: Storage): StoredRecord | null {
  try {
    const raw = storage.getItem(DEVICE_STORAGE_KEY);
    if (!raw) return null;
    const r = JSON.parse(raw) as Partial<StoredRecord>;
    if (typeof r.publicKey !== "string" || typeof r.id !== "string") return null;
    if (!r.sealed || typeof r.sealed.iv !== "string" || typeof r.sealed.data !== "string") return null;
    return r as StoredRecord;
  } catch {
    return null;
  }
}

/**
 * The stored identity when its seed unwraps and re-derives the stored public
 * key and id; otherwise a new random one, stored (storage failures ignored).
 */
export async function loadDeviceIdentity(storage: Storage, vault: KeyVault | null): Promise<DeviceIdentity> {
  if (vault) {
    const record = readRecord(storage);
    if (record) {
      try {
        const identity = await identityFromSeed(await vault.unwrap(record.sealed));
        if (identity.publicKey === record.publicKey && identity.id === record.id) return identity;
      } catch {
        // Unreadable or from another vault: replaced below.
      }
    }
  }
  const identity = await identityFromSeed(crypto.getRandomValues(new Uint8Array(32)));
  if (vault) {
    try {
      const sealed = await vault.wrap(fromBase64Url(identity.privateKey));
      const record: StoredRecord = { version: 1, publicKey: identity.publicKey, id: identity.id, sealed };
      storage.setItem(DEVICE_STORAGE_KEY, JSON.stringify(record));
    } catch {
      // Kept for this page load only.
    }
  }
  return identity;
}

const DB_NAME = "pelkor-openclaw";
const DB_STORE = "keys";
const WRAP_KEY_ID = "device-wrap";

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error ?? new Error("indexedDB request failed"));
  });
}

async function wrapKey(): Promise<CryptoKey> {
  const open = indexedDB.open(DB_NAME, 1);
  open.onupgradeneeded = () => open.result.createObjectStore(DB_STORE);
  const db = await request(open);
  try {
    const existing = await request<unknown>(db.transaction(DB_STORE).objectStore(DB_STORE).get(WRAP_KEY_ID));
    if (existing instanceof CryptoKey) return existing;
    // Non-extractable: scripts can use it but never read it out.
    const key = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
    await request(db.transaction(DB_STORE, "readwrite").objectStore(DB_STORE).put(key, WRAP_KEY_ID));
    return key;
  } finally {
    db.close();
  }
}

/** The browser's vault (IndexedDB + WebCrypto), or null where IndexedDB is missing. */
export function browserVault(): KeyVault | null {
  if (typeof indexedDB === "undefined" || typeof crypto === "undefined" || !crypto.subtle) return null;
  let key: Promise<CryptoKey> | undefined;
  const getKey = () => (key ??= wrapKey());
  return {
    wrap: async (seed) => {
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const data = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, await getKey(), seed as BufferSource);
      return { iv: toBase64Url(iv), data: toBase64Url(new Uint8Array(data)) };
    },
    unwrap: async (sealed) => {
      const plain = await crypto.subtle.decrypt(
        { name: "AES-GCM", iv: fromBase64Url(sealed.iv) as BufferSource },
        await getKey(),
        fromBase64Url(sealed.data) as BufferSource,
      );
      return new Uint8Array(plain);
    },
  };
}

let pageIdentity: Promise<DeviceIdentity> | undefined;
/** The identity of this page load (loaded once). */
export function deviceIdentity(): Promise<DeviceIdentity> {
  pageIdentity ??= loadDeviceIdentity(localStorage, browserVault());
  // A failed load is tried again on the next handshake.
  pageIdentity.catch(() => {
    pageIdentity = undefined;
  });
  return pageIdentity;
}
