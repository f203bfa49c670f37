// The simulator's stand-in agent gateway on a real loopback socket, for page
// tests of the assistant: the page's requests still reach the in-process
// simulator, its WebSocket reaches this server (same state). The page's socket
// is the `ws` client (jsdom's own cannot dispatch its events under Node).
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { attachGateway, GATEWAY_PATH } from "@platform-sim/families/agent/gateway.ts";
import { vi } from "vitest";
import WebSocket from "ws";
import { installFakeBridge, type FakeNativeControl } from "./fakeBridge";
import type { PageSim } from "./renderPage";
import type { SimHandle } from "./sim";

interface Served {
  url: string;
  close(): Promise<void>;
}

async function serveGateway(sim: SimHandle): Promise<Served> {
  vi.stubGlobal("WebSocket", WebSocket);
  const server: Server = createServer((_req, res) => res.writeHead(404).end());
  const detach = attachGateway(server, sim.ctx);
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `ws://127.0.0.1:${(server.address() as AddressInfo).port}${GATEWAY_PATH}`;
  return {
    url,
    close: async () => {
      detach();
      server.closeAllConnections();
      await new Promise<void>((ok) => server.close(() => ok()));
    },
  };
}

/** A runtime session token from the simulator, as the native side gets it. */
async function runtimeToken(sim: SimHandle, accessToken: string): Promise<string> {
  const res = await sim.fetch("/api/v1/quorin/agent/runtime/sessions", {
    method: "POST",
    headers: { Authorization: `Bearer ${accessToken}` },
  });
  return ((await res.json()) as { token: string }).token;
}

/** The gateway and the endpoint a page connects to (the caller answers the runtime commands). */
export async function startStandInGateway(sim: PageSim) {
  const served = await serveGateway(sim);
  const { token } = await sim.api<{ token: string }>("POST", "/quorin/agent/runtime/sessions");
  return { endpoint: { ws_url: served.url, token, version: "test" }, close: served.close };
}

export interface StandInGateway {
  url: string;
  bridge: FakeNativeControl;
  close(): Promise<void>;
}

/** The gateway with the fake bridge's runtime commands answering as a running runtime on it. */
export async function standInGateway(sim: SimHandle, accessToken: string): Promise<StandInGateway> {
  const served = await serveGateway(sim);
  const token = await runtimeToken(sim, accessToken);
  const bridge = installFakeBridge({
    commands: {
      get_openclaw_status: () => ({ status: "running" }),
      get_openclaw_endpoint: () => ({ ws_url: served.url, token, version: "test" }),
      refresh_openclaw_jwt: () => null,
      install_openclaw_skill: () => null,
      uninstall_openclaw_skill: () => null,
      resync_openclaw_agents: () => null,
    },
  });
  return { url: served.url, bridge, close: served.close };
}
