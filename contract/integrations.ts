// Store connections, app install addresses and the scan destination allowlist:
// the console's integrations page and the simulator.
import { list, optional, record, str, time, type Shape } from "./shape.ts";

export const STORE_PLATFORMS = ["shopify", "shoplazza", "woo", "custom"] as const;
export type StorePlatform = (typeof STORE_PLATFORMS)[number];

/** Platforms with an app that installs by authorisation. */
export const APP_PLATFORMS = ["shopify", "shoplazza"] as const;

export type ConnectionStatus = "connected" | "disconnected" | "error";

export interface StoreConnection {
  id: string;
  platform: StorePlatform | (string & {});
  shopDomain: string;
  status: ConnectionStatus | (string & {});
  /** Present when real credentials or an app authorisation back the connection. */
  credentialRef?: string;
  lastCheckedAt?: number | string;
  createdAt?: number | string;
}

/** POST /quorin/integrations */
export interface ConnectionRequest {
  platform: string;
  shopDomain: string;
}

/** PUT /quorin/integrations/{id}/status */
export interface ConnectionStatusRequest {
  status: ConnectionStatus;
}

/** GET /quorin/apps/{platform}/install?shop= */
export interface InstallAddress {
  url: string;
}

export type AllowlistSource = "manual" | "site" | "platform_app";

export interface AllowlistEntry {
  domain: string;
  source: AllowlistSource | (string & {});
  createdAt?: number | string;
}

/** POST /quorin/allowlist */
export interface AllowlistRequest {
  domain: string;
}

export const storeConnection: Shape<StoreConnection> = record<StoreConnection>({
  id: str,
  platform: str,
  shopDomain: str,
  status: str,
  credentialRef: optional(str),
  lastCheckedAt: optional(time),
});
export const connectionList = list(storeConnection);

export const installAddress: Shape<InstallAddress> = record<InstallAddress>({ url: str });

export const allowlistEntry: Shape<AllowlistEntry> = record<AllowlistEntry>({
  domain: str,
  source: str,
  createdAt: optional(time),
});
export const allowlist = list(allowlistEntry);
