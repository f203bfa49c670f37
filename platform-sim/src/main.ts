// `npm start`: serve the simulator on SIM_HOST:SIM_PORT (default 127.0.0.1:4200).
import { serve } from "@hono/node-server";
import type { AddressInfo } from "node:net";
import { createApp } from "./app.ts";
import { attachGateway } from "./families/agent/gateway.ts";
import { DEFAULT_DEMO, DEFAULT_SEED } from "./state.ts";

function envInt(name: string, fallback: number, min: number, max: number): number {
  const raw = process.env[name];
  if (raw === undefined || raw === "") return fallback;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < min || n > max) {
    console.error(`[platform-sim] ${name} must be an integer in ${min}..${max}`);
    process.exit(2);
  }
  return n;
}

/** A comma-separated setting. */
function envList(name: string): string[] {
  return (process.env[name] ?? "")
    .split(",")
    .map((s) => s.trim())
    .filter(Boolean);
}

const env = process.env;
const host = env.SIM_HOST || "127.0.0.1";
const port = envInt("SIM_PORT", 4200, 0, 65535);
const demo = {
  company: env.SIM_DEMO_COMPANY || DEFAULT_DEMO.company,
  user: env.SIM_DEMO_USER || DEFAULT_DEMO.user,
  password: env.SIM_DEMO_PASSWORD || DEFAULT_DEMO.password,
};

const { app, ctx } = createApp({
  seed: envInt("SIM_SEED", DEFAULT_SEED, 0, 0xffffffff),
  demo,
  accessTtlSeconds: envInt("SIM_ACCESS_TTL", 3600, 1, 365 * 24 * 3600),
  simRoutes: env.SIM_TEST_ROUTES !== "0",
  ssoReturnOrigins: envList("SIM_SSO_RETURN_ORIGINS"),
  testRouteOrigins: envList("SIM_TEST_ROUTE_ORIGINS"),
  log: env.SIM_LOG === "1" ? (line) => console.log(`[platform-sim] ${line}`) : undefined,
});

const server = serve({ fetch: app.fetch, hostname: host, port }, (info: AddressInfo) => {
  const hostPart = info.family === "IPv6" ? `[${info.address}]` : info.address;
  const base = `http://${hostPart}:${info.port}`;
  console.log(`[platform-sim] listening on ${base} (API base ${base}/api/v1)`);
  console.log(
    `[platform-sim] demo sign-in: company "${demo.company}", user "${demo.user}", password "${demo.password}"` +
      " (SIM_DEMO_COMPANY, SIM_DEMO_USER, SIM_DEMO_PASSWORD)",
  );
  console.log(
    '[platform-sim] other demo users (same password): "operator" (quorin:code:create only), "noscope" (no quorin scopes),' +
      ' "outsider" (no product grant), "lapsed" (grant withdrawn); company "northstar" enforces SSO',
  );
  console.log(`[platform-sim] stand-in agent gateway on ws://${hostPart}:${info.port}/openclaw/gateway`);
  if (env.SIM_TEST_ROUTES !== "0")
    console.log(`[platform-sim] test routes on ${base}/__sim/ (SIM_TEST_ROUTES=0 disables)`);
});

// The stand-in agent runtime's gateway shares the simulator's port.
attachGateway(server as unknown as import("node:http").Server, ctx);

let stopping = false;
function stop() {
  if (stopping) return;
  stopping = true;
  // Open event streams would keep close() waiting forever.
  const s = server as unknown as { closeAllConnections?: () => void };
  server.close(() => process.exit(0));
  s.closeAllConnections?.();
  setTimeout(() => process.exit(0), 2000).unref();
}
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
