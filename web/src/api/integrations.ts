// Store connections and app install addresses (the allowlist is in ./allowlist).
import { queryOptions } from "@tanstack/react-query";
import {
  connectionList,
  installAddress,
  type ConnectionRequest,
  type ConnectionStatus,
  type StoreConnection,
  type StorePlatform,
} from "@contract/integrations.ts";
import { deleteJson, getJson, path, postJson, putJson, withQuery } from "./endpoint";
import { familyKeys } from "./query";

export { APP_PLATFORMS, STORE_PLATFORMS } from "@contract/integrations.ts";
export type { ConnectionStatus, StoreConnection, StorePlatform };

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

export const integrationKeys = {
  ...familyKeys("integrations"),
  connections: () => ["integrations", "connections"] as const,
};

export const integrationQueries = {
  connections: () =>
    queryOptions({ queryKey: integrationKeys.connections(), queryFn: ({ signal }) => listConnections(signal) }),
};
