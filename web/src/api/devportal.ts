// Developer portal: publishable keys, API keys with quotas, webhooks and their
// deliveries. The issue calls answer the full secret once: it goes straight to
// the caller and is never cached.
import { queryOptions } from "@tanstack/react-query";
import {
  apiKeyList,
  delivery,
  deliveryList,
  issuedSecret,
  publishableKeyList,
  webhookList,
  type ApiKey,
  type ApiKeyRequest,
  type Delivery,
  type DeliveryFilter,
  type IssuedSecret,
  type KeyMode,
  type PublishableKey,
  type PublishableKeyRequest,
  type WebhookEndpoint,
  type WebhookRequest,
} from "@contract/devportal.ts";
import { deleteJson, getJson, path, postJson, putJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export { API_KEY_SCOPES, TEST_EVENT, WEBHOOK_EVENTS } from "@contract/devportal.ts";
export type {
  ApiKey,
  ApiKeyRequest,
  Delivery,
  DeliveryFilter,
  IssuedSecret,
  KeyMode,
  PublishableKey,
  PublishableKeyRequest,
  WebhookEndpoint,
  WebhookRequest,
};

/** GET /quorin/devportal/api-keys */
export const listApiKeys = (signal?: AbortSignal) =>
  getJson("/quorin/devportal/api-keys", { signal, shape: apiKeyList });

/** POST /quorin/devportal/api-keys; `label` left out when blank. */
export const issueApiKey = (req: { scopes: string[]; label?: string; mode?: KeyMode }) =>
  postJson(
    "/quorin/devportal/api-keys",
    { scopes: req.scopes, label: req.label?.trim() || undefined, mode: req.mode ?? "live" } satisfies ApiKeyRequest,
    { shape: issuedSecret },
  );

/** DELETE /quorin/devportal/api-keys/{id} */
export const revokeApiKey = (id: string) => deleteJson<unknown>(path`/quorin/devportal/api-keys/${id}`);

/** PUT /quorin/devportal/api-keys/{id}/quota; 0 = unlimited. */
export const setQuota = (id: string, dailyLimit: number) =>
  putJson<unknown>(path`/quorin/devportal/api-keys/${id}/quota`, { dailyLimit });

/** GET /quorin/devportal/webhooks */
export const listWebhooks = (signal?: AbortSignal) =>
  getJson("/quorin/devportal/webhooks", { signal, shape: webhookList });

/** POST /quorin/devportal/webhooks */
export const registerWebhook = (req: WebhookRequest) =>
  postJson<unknown>("/quorin/devportal/webhooks", { url: req.url, events: req.events });

/** PUT /quorin/devportal/webhooks/{id} */
export const editWebhook = (id: string, req: WebhookRequest) =>
  putJson<unknown>(path`/quorin/devportal/webhooks/${id}`, { url: req.url, events: req.events });

/** DELETE /quorin/devportal/webhooks/{id} */
export const deleteWebhook = (id: string) => deleteJson<unknown>(path`/quorin/devportal/webhooks/${id}`);

/** POST /quorin/devportal/webhooks/{id}/test: a test event, delivered now. */
export const testWebhook = (id: string) =>
  postJson(path`/quorin/devportal/webhooks/${id}/test`, {}, { shape: delivery });

/** GET /quorin/devportal/webhooks/deliveries */
export const listDeliveries = (filter: DeliveryFilter = {}, signal?: AbortSignal) =>
  getJson(withQuery("/quorin/devportal/webhooks/deliveries", { ...filter }), { signal, shape: deliveryList });

/** POST /quorin/devportal/webhooks/deliveries/{id}/retry */
export const retryDelivery = (id: string) => postJson<unknown>(path`/quorin/devportal/webhooks/deliveries/${id}/retry`);

/** GET /quorin/publishable-keys */
export const listPublishableKeys = (signal?: AbortSignal) =>
  getJson("/quorin/publishable-keys", { signal, shape: publishableKeyList });

/** POST /quorin/publishable-keys; label and origins each left out when blank or empty. */
export const issuePublishableKey = (req: PublishableKeyRequest) =>
  postJson(
    "/quorin/publishable-keys",
    {
      label: req.label?.trim() || undefined,
      allowedOrigins: req.allowedOrigins?.length ? req.allowedOrigins : undefined,
    } satisfies PublishableKeyRequest,
    { shape: issuedSecret },
  );

/** POST /quorin/publishable-keys/{id}/origins */
export const setOrigins = (id: string, allowedOrigins: string[]) =>
  postJson<unknown>(path`/quorin/publishable-keys/${id}/origins`, { allowedOrigins });

/** POST /quorin/publishable-keys/{id}/revoke */
export const revokePublishableKey = (id: string) => postJson<unknown>(path`/quorin/publishable-keys/${id}/revoke`);

export const devportalKeys = {
  ...familyKeys("devportal"),
  apiKeys: () => ["devportal", "api-keys"] as const,
  webhooks: () => ["devportal", "webhooks"] as const,
  deliveries: (filter: DeliveryFilter) => ["devportal", "deliveries", filter] as const,
  publishableKeys: () => ["devportal", "publishable-keys"] as const,
};

export const devportalQueries = {
  apiKeys: () => queryOptions({ queryKey: devportalKeys.apiKeys(), queryFn: ({ signal }) => listApiKeys(signal) }),
  webhooks: () => queryOptions({ queryKey: devportalKeys.webhooks(), queryFn: ({ signal }) => listWebhooks(signal) }),
  deliveries: (filter: DeliveryFilter) =>
    queryOptions({
      queryKey: devportalKeys.deliveries(filter),
      queryFn: ({ signal }) => listDeliveries(filter, signal),
    }),
  publishableKeys: () =>
    queryOptions({
      queryKey: devportalKeys.publishableKeys(),
      queryFn: ({ signal }) => listPublishableKeys(signal),
    }),
};
