// Developer portal of one enterprise: publishable keys, API keys (kept as a
// hash and a prefix only: the full secret exists once, in the issue answer),
// webhook endpoints and their deliveries.
import { createHash, randomBytes } from "node:crypto";
import type { ApiKey, Delivery, KeyMode, PublishableKey, WebhookEndpoint } from "../../../../contract/devportal.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { seedDevPortal } from "./seed.ts";

export interface ApiKeyRecord extends ApiKey {
  mode: KeyMode;
  keyHash: string;
  issuedBy: string;
  createdAt: number;
}

export interface PublishableKeyRecord extends PublishableKey {
  keyHash: string;
  createdAt: number;
}

export interface WebhookRecord extends WebhookEndpoint {
  createdAt: number;
}

export interface DeliveryRecord extends Delivery {
  endpointId: string;
  payload: Record<string, unknown>;
  createdAt: number;
}

export interface DevPortal {
  apiKeys: ApiKeyRecord[];
  publishableKeys: PublishableKeyRecord[];
  webhooks: WebhookRecord[];
  deliveries: DeliveryRecord[];
}

export const devPortal = enterpriseState<DevPortal>("devportal", {
  empty: () => ({ apiKeys: [], publishableKeys: [], webhooks: [], deliveries: [] }),
  seed: (s) => seedDevPortal(s),
});

const ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

/** A new secret: the prefix and random characters from a cryptographic source. */
export function newSecret(prefix: string, length = 32, bytes: (n: number) => Uint8Array = randomBytes): string {
  const raw = bytes(length);
  let out = prefix;
  for (const b of raw) out += ALPHABET[b % ALPHABET.length];
  return out;
}

export function hashSecret(secret: string): string {
  return createHash("sha256").update(secret).digest("hex");
}

/** "pk_live_AbCd…wxyz": the key with its middle hidden. */
export function maskKey(key: string): string {
  return `${key.slice(0, 12)}…${key.slice(-4)}`;
}

export const API_KEY_PREFIX_LENGTH = 14;

export function publicApiKey(k: ApiKeyRecord): ApiKey {
  const { keyHash: _h, issuedBy: _b, ...rest } = k;
  return rest;
}

export function publicPublishableKey(k: PublishableKeyRecord): PublishableKey {
  const { keyHash: _h, ...rest } = k;
  return rest;
}

export function publicDelivery(d: DeliveryRecord): Delivery {
  const { payload: _p, ...rest } = d;
  return rest;
}
