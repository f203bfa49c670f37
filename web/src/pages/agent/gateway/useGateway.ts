// The gateway client as the assistant's views use it: one client per
// endpoint, its status, and the user configuration reloaded on every open
// and on `config-changed`. A role change also asks the native side to bring
// the runtime's credentials up to date and reconnects with the new rights.
import { useCallback, useEffect, useRef, useState } from "react";
import { GatewayClient, type GatewayEndpoint, type GatewayStatus } from "./client";
import { deviceIdentity } from "./device";
import { EMPTY_USER_CONFIG, loadUserConfig, type UserConfig } from "./userConfig";

export interface Gateway {
  client: GatewayClient | null;
  status: GatewayStatus;
  userConfig: UserConfig;
  refreshUserConfig: () => Promise<void>;
}

const log = (text: string, detail?: unknown) => console.warn(text, detail ?? "");

export interface GatewayHost {
  /** The current platform access token (read at each handshake). */
  jwt: () => string | null | undefined;
  /** The native command bridge (a role change asks it to refresh the runtime's credentials). */
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
}

export function useGateway(endpoint: GatewayEndpoint | null, host: GatewayHost): Gateway {
  const [client, setClient] = useState<GatewayClient | null>(null);
  const [status, setStatus] = useState<GatewayStatus>("closed");
  const [userConfig, setUserConfig] = useState<UserConfig>(EMPTY_USER_CONFIG);
  const wsUrl = endpoint?.ws_url;
  const token = endpoint?.token;
  const version = endpoint?.version;
  // The host's functions are read through a ref: a new object each render must not reconnect.
  const hostRef = useRef(host);
  hostRef.current = host;

  useEffect(() => {
    if (!wsUrl || token === undefined) return;
    const c = new GatewayClient({
      endpoint: { ws_url: wsUrl, token, version },
      jwt: () => hostRef.current.jwt(),
      identity: deviceIdentity,
      log,
    });
    let live = true;
    const reload = () =>
      loadUserConfig(c, token).then((cfg) => {
        if (live) setUserConfig(cfg);
      });
    const offStatus = c.onStatus(setStatus);
    const offConnect = c.onConnect(() => void reload());
    const offChanged = c.subscribe("config-changed", (payload) => {
      void reload();
      const scope = payload && typeof payload === "object" ? (payload as { scope?: unknown }).scope : undefined;
      if (scope === "role.changed") {
        hostRef.current
          .invoke("refresh_openclaw_jwt")
          .catch((e: unknown) =>
            log("[role.changed] refresh_openclaw_jwt failed:", e instanceof Error ? e.message : e),
          );
        c.reconnectNow(1000, "role-changed");
      }
    });
    setClient(c);
    setStatus(c.status);
    c.start();
    return () => {
      live = false;
      offStatus();
      offConnect();
      offChanged();
      c.stop();
      setClient(null);
      setUserConfig(EMPTY_USER_CONFIG);
    };
  }, [wsUrl, token, version]);

  const refreshUserConfig = useCallback(async () => {
    if (!client || token === undefined) return;
    setUserConfig(await loadUserConfig(client, token));
  }, [client, token]);

  return { client, status, userConfig, refreshUserConfig };
}
