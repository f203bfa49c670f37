// The simulator is typechecked in its own package; the web tests see only this.
declare module "@platform-sim/app.ts" {
  export function createApp(options?: Record<string, unknown>): {
    app: { fetch(request: Request): Response | Promise<Response> };
    ctx: unknown;
  };
}
declare module "@platform-sim/families/agent/gateway.ts" {
  export const GATEWAY_PATH: string;
  export function attachGateway(server: import("node:http").Server, ctx: unknown): () => void;
}
declare module "@platform-sim/testing-socket.ts" {
  export const NodeWebSocket: typeof WebSocket;
}
