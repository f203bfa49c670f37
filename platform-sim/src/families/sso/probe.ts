// Reaching an identity provider's discovery document on the caller's behalf:
// only http(s), only public addresses (no loopback, private, link-local or
// multicast), no redirects followed, a short time-out.
import { lookup } from "node:dns/promises";
import { isIP } from "node:net";

export interface ProbeResult {
  reachable: boolean;
  message: string;
}

function v4Public(ip: string): boolean {
  const [a = 0, b = 0] = ip.split(".").map(Number);
  if (a === 0 || a === 10 || a === 127 || a >= 224) return false;
  if (a === 169 && b === 254) return false;
  if (a === 172 && b >= 16 && b <= 31) return false;
  if (a === 192 && b === 168) return false;
  if (a === 100 && b >= 64 && b <= 127) return false;
  return true;
}

/** Whether an address may be reached from the platform (public unicast only). */
export function isPublicAddress(ip: string): boolean {
  const kind = isIP(ip);
  if (kind === 4) return v4Public(ip);
  if (kind !== 6) return false;
  const low = ip.toLowerCase();
  const mapped = low.match(/^::ffff:(\d+\.\d+\.\d+\.\d+)$/);
  if (mapped) return v4Public(mapped[1]!);
  if (low === "::" || low === "::1") return false;
  return !/^(f[cd]|fe[89ab]|ff)/.test(low);
}

export async function probeDiscovery(address: string, timeoutMs = 3000): Promise<ProbeResult> {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return { reachable: false, message: "discovery 地址不是合法的 URL" };
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") {
    return { reachable: false, message: "discovery 地址只能是 http(s)" };
  }
  const host = url.hostname.replace(/^\[|\]$/g, "");
  let addresses: string[];
  try {
    addresses = isIP(host) ? [host] : (await lookup(host, { all: true })).map((a) => a.address);
  } catch {
    return { reachable: false, message: `无法解析主机 ${host}` };
  }
  if (addresses.length === 0 || !addresses.every(isPublicAddress)) {
    return { reachable: false, message: "discovery 地址指向内网或本机地址,已拒绝探测" };
  }
  try {
    const res = await fetch(url, { redirect: "manual", signal: AbortSignal.timeout(timeoutMs) });
    if (!res.ok) return { reachable: false, message: `discovery 文档返回 HTTP ${res.status}` };
    const doc = (await res.json().catch(() => null)) as { issuer?: unknown } | null;
    if (!doc || typeof doc.issuer !== "string") return { reachable: false, message: "discovery 文档不是 OIDC 配置" };
    return { reachable: true, message: "discovery 文档可达" };
  } catch (e) {
    const timedOut = e instanceof Error && (e.name === "TimeoutError" || e.name === "AbortError");
    return { reachable: false, message: timedOut ? "探测超时" : "discovery 地址不可达" };
  }
}
