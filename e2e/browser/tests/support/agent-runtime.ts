// A stand-in for the desktop's agent-runtime commands, for specs in Chromium
// (native code cannot run there). Installed after the fake desktop bridge, it
// does what the native side does against the simulator: asks for a gateway
// token on start, and installs a granted skill by fetching its manifest and
// package and checking the package's SHA-256 before telling the runtime.
import type { Page } from "@playwright/test";
import { SIM_URL } from "./env.ts";

export const GATEWAY = `${SIM_URL.replace(/^http/, "ws")}/openclaw/gateway`;

export function runtimeStandIn(opts: { gateway: string }) {
  const w = window as unknown as {
    __PELKOR_BRIDGE__?: { invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> };
    __refreshes: unknown[];
    __nativeCalls: { cmd: string; args: Record<string, unknown> }[];
  };
  const bridge = w.__PELKOR_BRIDGE__;
  if (!bridge) return;
  let status = "idle";
  let endpoint: unknown = null;
  let platform = "";
  w.__refreshes = [];
  w.__nativeCalls = [];
  const inner = bridge.invoke.bind(bridge);
  const headers = (args: Record<string, unknown>) => ({
    Authorization: `Bearer ${String(args.jwt)}`,
    ...(args.enterpriseId ? { "X-Enterprise-Id": String(args.enterpriseId) } : {}),
  });
  bridge.invoke = async (cmd, args = {}) => {
    if (cmd.includes("skill") || cmd.includes("resync")) w.__nativeCalls.push({ cmd, args });
    if (cmd === "get_openclaw_status") return { status };
    if (cmd === "get_openclaw_endpoint") return endpoint;
    if (cmd === "refresh_openclaw_jwt") {
      w.__refreshes.push(args);
      return null;
    }
    if (cmd === "start_openclaw_runtime") {
      platform = String(args.coreBaseUrl);
      const res = await fetch(`${platform}/api/v1/quorin/agent/runtime/sessions`, {
        method: "POST",
        headers: { Authorization: `Bearer ${String(args.jwt)}` },
      });
      if (!res.ok) {
        status = "failed";
        throw `启动 runtime 失败: HTTP ${res.status}`;
      }
      endpoint = { ws_url: opts.gateway, token: ((await res.json()) as { token: string }).token, version: "e2e" };
      status = "running";
      return null;
    }
    if (cmd === "install_openclaw_skill") {
      const slug = String(args.slug);
      if (!/^[a-z0-9][a-z0-9._-]{0,63}$/i.test(slug) || slug.includes("..")) throw `技能标识不合法: ${slug}`;
      const base = `${platform}/api/v1/market/openclaw/store/skills/${slug}`;
      const m = await fetch(`${base}/manifest`, { headers: headers(args) });
      if (!m.ok) throw `技能清单获取失败: HTTP ${m.status}`;
      const manifest = (await m.json()) as { url: string; sha256: string };
      if (!manifest.url.startsWith("/")) throw "技能包不在平台地址下";
      const bytes = await (await fetch(`${platform}${manifest.url}`, { headers: headers(args) })).arrayBuffer();
      const digest = [...new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))]
        .map((b) => b.toString(16).padStart(2, "0"))
        .join("");
      if (digest !== manifest.sha256) throw "技能包校验失败(SHA-256 不符)";
      const done = await fetch(`${platform}/api/v1/quorin/agent/runtime/skills/${slug}`, {
        method: "POST",
        headers: headers(args),
      });
      if (!done.ok) throw `runtime 加载技能失败: HTTP ${done.status}`;
      return null;
    }
    if (cmd === "uninstall_openclaw_skill" || cmd === "resync_openclaw_agents") return null;
    return inner(cmd, args);
  };
}

export async function withRuntime(page: Page, native: { install(): Promise<void> }) {
  await native.install();
  await page.addInitScript(runtimeStandIn, { gateway: GATEWAY });
}
