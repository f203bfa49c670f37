// Store connections, app install addresses and the scan destination allowlist.
import { queryOptions } from "@tanstack/react-query";
import {
  allowlist,
  connectionList,
  installAddress,
  type AllowlistEntry,
  type ConnectionRequest,
  type ConnectionStatus,
  type StoreConnection,
  type StorePlatform,
} from "@contract/integrations.ts";
import { deleteJson, getJson, path, postJson, putJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export { APP_PLATFORMS, STORE_PLATFORMS } from "@contract/integrations.ts";
export type { AllowlistEntry, ConnectionStatus, StoreConnection, StorePlatform };

/** GET /quorin/integrations */
export const listConnections = (signal?: AbortSignal) =>
  getJson("/quorin/integrations", { signal, shape: connectionList });

/** POST /quorin/integrations */
export const addConnection = (req: ConnectionRequest) =>
  postJson<unknown>("/quorin/integrations", { platform: req.platform, shopDomain: req.shopDomain });

/** GET /quorin/apps/{platform}/install?shop= */
export const installUrl = (platform: string, shop: string) =>
  getJson(withQuery(path`/quorin/apps/${platform}/install`, { shop }), { shape: installAddress });

/** PUT /quorin/integrations/{id}/status */
export const setConnectionStatus = (id: string, status: ConnectionStatus) =>
  putJson<unknown>(path`/quorin/integrations/${id}/status`, { status });

/** DELETE /quorin/integrations/{id} */
export const deleteConnection = (id: string) => deleteJson<unknown>(path`/quorin/integrations/${id}`);

/** GET /quorin/allowlist */
export const listAllowlist = (signal?: AbortSignal) => getJson("/quorin/allowlist", { signal, shape: allowlist });

/** POST /quorin/allowlist */
export const addAllowlistDomain = (domain: string) => postJson<unknown>("/quorin/allowlist", { domain });

/** DELETE /quorin/allowlist/{domain}: the answer's status is checked, so a refusal is an error. */
export const removeAllowlistDomain = (domain: string) => deleteJson<unknown>(path`/quorin/allowlist/${domain}`);

export const integrationKeys = {
  ...familyKeys("integrations"),
  connections: () => ["integrations", "connections"] as const,
};

export const allowlistKeys = {
  ...familyKeys("allowlist"),
  list: () => ["allowlist", "list"] as const,
};

export const integrationQueries = {
  connections: () =>
    queryOptions({ queryKey: integrationKeys.connections(), queryFn: ({ signal }) => listConnections(signal) }),
  allowlist: () => queryOptions({ queryKey: allowlistKeys.list(), queryFn: ({ signal }) => listAllowlist(signal) }),
};
