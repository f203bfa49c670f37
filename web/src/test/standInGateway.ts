// The simulator's stand-in agent gateway on a real loopback socket, for page
// tests of the conversation space: the page's requests still reach the
// in-process simulator, its WebSocket reaches this server (same state). The
// page's socket is the `ws` client (jsdom's own cannot dispatch its events
// under Node).
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { attachGateway, GATEWAY_PATH } from "@platform-sim/families/agent/gateway.ts";
import { vi } from "vitest";
import WebSocket from "ws";
import type { PageSim } from "./renderPage";

export async function startStandInGateway(sim: PageSim) {
  vi.stubGlobal("WebSocket", WebSocket);
  const server = createServer((_req, res) => {
    res.statusCode = 404;
    res.end();
  });
  const detach = attachGateway(server, sim.ctx);
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  const { token } = await sim.api<{ token: string }>("POST", "/quorin/agent/runtime/sessions");
  return {
    endpoint: { ws_url: `ws://127.0.0.1:${port}${GATEWAY_PATH}`, token, version: "test" },
    close: () =>
      new Promise<void>((resolve) => {
        detach();
        server.close(() => resolve());
      }),
  };
}
