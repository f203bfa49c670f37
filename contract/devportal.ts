// Developer portal: publishable keys, API keys with quotas, webhooks and their
// deliveries. The console's developer page and the simulator.
import { list, num, optional, record, str, time, type Shape } from "./shape.ts";

/** Scopes an API key may carry, in the order the console offers them. */
export const API_KEY_SCOPES = [
  "quorin:code:read",
  "quorin:code:create",
  "quorin:code:manage",
  "quorin:binding:read",
  "quorin:binding:create",
  "quorin:routing:read",
  "quorin:routing:manage",
  "quorin:campaign:read",
  "quorin:campaign:create",
  "quorin:campaign:manage",
  "quorin:profile:read",
  "quorin:profile:manage",
  "quorin:experience:read",
  "quorin:activation:read",
  "quorin:receipt:read",
] as const;

/** Events a webhook may subscribe to, in the order the console offers them. */
export const WEBHOOK_EVENTS = [
  "scan.created",
  "code.activated",
  "code.bound",
  "code.voided",
  "verify.completed",
  "campaign.redeemed",
  "profile.segment",
  "receipt.verified",
] as const;

/** Event type of a delivery sent by "test" (not a subscribable event). */
export const TEST_EVENT = "webhook.test";

export type KeyMode = "live" | "sandbox";

export interface PublishableKey {
  id: string;
  keyMasked: string;
  label?: string;
  status: "active" | "revoked" | (string & {});
  /** Empty: any origin may use the key. */
  allowedOrigins: string[];
  createdAt?: number | string;
}

export interface ApiKey {
  id: string;
  keyPrefix: string;
  label?: string;
  status: "active" | "revoked" | (string & {});
  mode: KeyMode | (string & {});
  scopes: string[];
  lastUsedAt?: string;
  /** Absent or null: unlimited. */
  dailyLimit?: number | null;
  /** Absent: 0. */
  usedToday?: number;
  createdAt?: number | string;
}

/** The answer of both issue calls: the full secret, given once. */
export interface IssuedSecret {
  id?: string;
  key: string;
}

export interface WebhookEndpoint {
  id: string;
  url: string;
  events: string[];
  status: "active" | (string & {});
  createdAt?: number | string;
}

export interface Delivery {
  id: string;
  endpointId?: string;
  eventType: string;
  attempts: number;
  /** HTTP status of the last attempt. */
  statusCode?: number;
  status: "delivered" | "failed" | "pending" | (string & {});
  /** Why the last attempt failed, when it got no HTTP answer. */
  error?: string;
  createdAt?: number | string;
}

/** POST /quorin/devportal/api-keys */
export interface ApiKeyRequest {
  scopes: string[];
  label?: string;
  mode: KeyMode;
}

/** PUT /quorin/devportal/api-keys/{id}/quota; 0 = unlimited. */
export interface QuotaRequest {
  dailyLimit: number;
}

/** POST and PUT of a webhook. */
export interface WebhookRequest {
  url: string;
  events: string[];
}

/** POST /quorin/publishable-keys */
export interface PublishableKeyRequest {
  label?: string;
  allowedOrigins?: string[];
}

/** POST /quorin/publishable-keys/{id}/origins */
export interface OriginsRequest {
  allowedOrigins: string[];
}

/** GET /quorin/devportal/webhooks/deliveries */
export interface DeliveryFilter {
  endpointId?: string;
  status?: string;
}

const strings = list(str);

export const publishableKey: Shape<PublishableKey> = record<PublishableKey>({
  id: str,
  keyMasked: str,
  label: optional(str),
  status: str,
  allowedOrigins: strings,
});
export const publishableKeyList = list(publishableKey);

export const apiKey: Shape<ApiKey> = record<ApiKey>({
  id: str,
  keyPrefix: str,
  label: optional(str),
  status: str,
  mode: str,
  scopes: strings,
  lastUsedAt: optional(str),
  dailyLimit: optional(num),
  usedToday: optional(num),
});
export const apiKeyList = list(apiKey);

export const issuedSecret: Shape<IssuedSecret> = record<IssuedSecret>({ key: str });

export const webhookEndpoint: Shape<WebhookEndpoint> = record<WebhookEndpoint>({
  id: str,
  url: str,
  events: strings,
  status: str,
});
export const webhookList = list(webhookEndpoint);

export const delivery: Shape<Delivery> = record<Delivery>({
  id: str,
  eventType: str,
  attempts: num,
  statusCode: optional(num),
  status: str,
  error: optional(str),
  createdAt: optional(time),
});
export const deliveryList = list(delivery);
