import { describe, expect, it } from "vitest";
import { fromBase64Url, toBase64Url } from "./base64url";
import {
  DEVICE_STORAGE_KEY,
  identityFromSeed,
  loadDeviceIdentity,
  signatureInput,
  signHandshake,
  type KeyVault,
} from "./device";
import { decodeEndpointToken } from "./token";

// RFC 8032, test 1.
const SEED_HEX = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
const SEED = Uint8Array.from(SEED_HEX.match(/../g)!.map((h) => parseInt(h, 16)));
const PUBLIC_B64URL = "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo";
const DEVICE_ID = "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9";
const PARTS = {
  deviceId: DEVICE_ID,
  clientId: "openclaw-control-ui",
  clientMode: "ui",
  role: "operator",
  scopes: ["operator.read", "operator.write"],
  ts: 1_700_000_000_000,
  token: "tok",
  nonce: "n1",
};

/** A vault over a non-extractable WebCrypto key held in memory (IndexedDB stands aside in jsdom). */
function memoryVault(): KeyVault & { wraps: number } {
  const key = crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
  const vault = {
    wraps: 0,
    wrap: async (seed: Uint8Array) => {
      vault.wraps++;
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const data = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, await key, seed as BufferSource);
      return { iv: toBase64Url(iv), data: toBase64Url(new Uint8Array(data)) };
    },
    unwrap: async (s: { iv: string; data: string }) =>
      new Uint8Array(
        await crypto.subtle.decrypt(
          { name: "AES-GCM", iv: fromBase64Url(s.iv) as BufferSource },
          await key,
          fromBase64Url(s.data) as BufferSource,
        ),
      ),
  };
  return vault;
}

interface StoredRecord {
  publicKey: string;
  id: string;
  sealed: { iv: string; data: string };
}

describe("device identity", () => {
  it("derives the public key and the id (hex SHA-256 of the raw key) from the seed", async () => {
    const identity = await identityFromSeed(SEED);
    expect(identity).toEqual({ privateKey: toBase64Url(SEED), publicKey: PUBLIC_B64URL, id: DEVICE_ID });
  });

  it("signs the handshake text, fields joined by '|', with Ed25519", async () => {
    expect(signatureInput(PARTS)).toBe(
      `v2|${DEVICE_ID}|openclaw-control-ui|ui|operator|operator.read,operator.write|1700000000000|tok|n1`,
    );
    // Ed25519 is deterministic: the same vector as an independent implementation.
    expect(await signHandshake(await identityFromSeed(SEED), PARTS)).toBe(
      "UvlwB2-gwBVMxo_vYVrX4jz2aWm-9lWlmnoU0CVJLhFnsqF96L5-0J-tsiv7i2McFwgoA-IaGZGQ6fb8Q1I7AA",
    );
  });

  it("keeps the seed only wrapped in storage and reuses it while it re-derives the stored key", async () => {
    const vault = memoryVault();
    const first = await loadDeviceIdentity(localStorage, vault);
    const stored = localStorage.getItem(DEVICE_STORAGE_KEY)!;
    expect(stored).not.toContain(first.privateKey);
    expect(JSON.parse(stored)).toMatchObject({ version: 1, publicKey: first.publicKey, id: first.id });
    expect(await loadDeviceIdentity(localStorage, vault)).toEqual(first);
    expect(vault.wraps).toBe(1);
  });

  it.each([
    ["a public key of another device", (r: StoredRecord) => ({ ...r, publicKey: PUBLIC_B64URL })],
    ["an id of another device", (r: StoredRecord) => ({ ...r, id: DEVICE_ID })],
    [
      "a seed the vault cannot open",
      (r: StoredRecord) => ({ ...r, sealed: { ...r.sealed, data: r.sealed.data.slice(4) } }),
    ],
    ["no record at all", () => null],
  ])("replaces a stored record with %s by a new identity", async (_name, alter) => {
    const vault = memoryVault();
    const first = await loadDeviceIdentity(localStorage, vault);
    const record = alter(JSON.parse(localStorage.getItem(DEVICE_STORAGE_KEY)!) as StoredRecord);
    if (record) localStorage.setItem(DEVICE_STORAGE_KEY, JSON.stringify(record));
    else localStorage.removeItem(DEVICE_STORAGE_KEY);
    const next = await loadDeviceIdentity(localStorage, vault);
    expect(next.id).not.toBe(first.id);
    expect(JSON.parse(localStorage.getItem(DEVICE_STORAGE_KEY)!).id).toBe(next.id);
  });

  it("stores nothing without a vault (the identity lives for the page load)", async () => {
    const identity = await loadDeviceIdentity(localStorage, null);
    expect(identity.id).toMatch(/^[0-9a-f]{64}$/);
    expect(localStorage.getItem(DEVICE_STORAGE_KEY)).toBeNull();
  });
});

const jwt = (payload: unknown) => `h.${toBase64Url(new TextEncoder().encode(JSON.stringify(payload)))}.s`;

describe("endpoint token", () => {
  it.each([
    ["scopes list and roles", jwt({ scopes: ["a", "b"], roles: ["owner"] }), ["a", "b"], ["owner"]],
    ["space-separated scope", jwt({ scope: "a  b", roles: ["x", 3] }), ["a", "b"], ["x"]],
    ["scopes wins over scope", jwt({ scopes: ["a"], scope: "z" }), ["a"], []],
    ["no rights", jwt({ sub: "u" }), [], []],
    ["not JSON", "h.bm90IGpzb24.s", [], []],
    ["not a JWT", "opaque", [], []],
    ["a list payload", jwt([1, 2]), [], []],
    ["Chinese text survives", jwt({ roles: ["运营"] }), [], ["运营"]],
  ])("%s", (_name, token, scopes, roles) => {
    expect(decodeEndpointToken(token)).toEqual({ scopes, roles });
  });

  it("gives none for a missing token", () => {
    expect(decodeEndpointToken(undefined)).toEqual({ scopes: [], roles: [] });
  });
});
