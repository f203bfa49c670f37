// The simulator's stand-in agent gateway on a real loopback socket, with the
// runtime commands of the fake bridge answering as a running runtime whose
// endpoint is that socket (the token comes from the simulator, as the native
// side gets it).
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { vi } from "vitest";
import { installFakeBridge, type FakeNativeControl } from "./fakeBridge";
import type { SimHandle } from "./sim";

export interface StandInGateway {
  url: string;
  bridge: FakeNativeControl;
  close(): Promise<void>;
}

export async function standInGateway(sim: SimHandle, accessToken: string): Promise<StandInGateway> {
  const { attachGateway, GATEWAY_PATH } = await import("@platform-sim/families/agent/gateway.ts");
  const { NodeWebSocket } = await import("@platform-sim/testing-socket.ts");
  vi.stubGlobal("WebSocket", NodeWebSocket);
  const server: Server = createServer((_req, res) => res.writeHead(404).end());
  const detach = attachGateway(server, sim.ctx);
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `ws://127.0.0.1:${(server.address() as AddressInfo).port}${GATEWAY_PATH}`;
  const res = await sim.fetch("/api/v1/quorin/agent/runtime/sessions", {
    method: "POST",
    headers: { Authorization: `Bearer ${accessToken}` },
  });
  const { token } = (await res.json()) as { token: string };
  const bridge = installFakeBridge({
    commands: {
      get_openclaw_status: () => ({ status: "running" }),
      get_openclaw_endpoint: () => ({ ws_url: url, token, version: "test" }),
      refresh_openclaw_jwt: () => null,
      install_openclaw_skill: () => null,
      uninstall_openclaw_skill: () => null,
      resync_openclaw_agents: () => null,
    },
  });
  return {
    url,
    bridge,
    close: async () => {
      detach();
      server.closeAllConnections();
      await new Promise<void>((ok) => server.close(() => ok()));
    },
  };
}
