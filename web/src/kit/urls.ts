// Address checks shared by pages that hand addresses to the browser or to
// other people's sites.

/** Whether the base points at this machine only (nobody else could open it). */
export function isLoopbackBase(apiBase: string): boolean {
  let host: string;
  try {
    host = new URL(apiBase).hostname.toLowerCase();
  } catch {
    return false;
  }
  if (host === "localhost" || host.endsWith(".localhost")) return true;
  if (host === "[::1]" || host === "::1") return true;
  return /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host) || host === "0.0.0.0";
}

/** The address when it is an absolute http(s) URL, else undefined (never javascript:, data:, ...). */
export function httpUrl(value: string): string | undefined {
  try {
    const u = new URL(value);
    return u.protocol === "https:" || u.protocol === "http:" ? u.toString() : undefined;
  } catch {
    return undefined;
  }
}
