// Scan links, sample tokens and landing links. Links are built with the URL
// parser, never by gluing text, so whatever is typed as a path cannot move
// the link to another host.

/** Length of a code with a two-character segment prefix. */
export const TOKEN_LENGTH = 14;
const SAMPLE_CHARS = "7K3QX9M2PA5TR8VD";

/** The platform's default scan domain, printed on codes unless a brand domain is chosen. */
export { DEFAULT_SCAN_DOMAIN } from "../../../api/domains";

/**
 * A sample token for previews: the prefix (or "A1") followed by fixed sample
 * characters, as long as a real code: 14 characters for a two-character prefix.
 */
export function sampleToken(prefix: string | undefined): string {
  const p = prefix?.trim() || "A1";
  return (p + SAMPLE_CHARS).slice(0, Math.max(p.length, 2) + TOKEN_LENGTH - 2);
}

/** "https://{domain}/q/{token}": the link a code's QR image carries. */
export function scanLink(domain: string, token: string): string {
  const url = new URL(`https://${domain}`);
  url.pathname = `/q/${encodeURIComponent(token)}`;
  return url.href;
}

export type LandingLink = { ok: true; url: string } | { ok: false; error: string };

/**
 * The landing link of a url binding: "https://{domain}{path}", a "/" put in
 * front of a non-empty path that lacks one. The path only ever fills in the
 * path, query and fragment: the host stays the chosen domain.
 */
export function landingLink(domain: string, path: string): LandingLink {
  let base: URL;
  try {
    base = new URL(`https://${domain.trim()}`);
  } catch {
    return { ok: false, error: `域名不合法:${domain}` };
  }
  if (base.hostname !== domain.trim().toLowerCase() || base.port || base.username || base.password) {
    return { ok: false, error: `域名不合法:${domain}` };
  }
  const raw = path.trim();
  if (!raw) return { ok: true, url: base.origin };
  const withSlash = raw.startsWith("/") ? raw : `/${raw}`;
  const hashAt = withSlash.indexOf("#");
  const beforeHash = hashAt >= 0 ? withSlash.slice(0, hashAt) : withSlash;
  const queryAt = beforeHash.indexOf("?");
  const url = new URL(base.origin);
  // "\" counts as "/" for the parser; keep it literal so "/\evil" stays a path.
  url.pathname = (queryAt >= 0 ? beforeHash.slice(0, queryAt) : beforeHash).replace(/\\/g, "%5C");
  if (queryAt >= 0) url.search = beforeHash.slice(queryAt + 1);
  if (hashAt >= 0) url.hash = withSlash.slice(hashAt + 1);
  if (url.host !== base.host) return { ok: false, error: "路径不能改变落地域名" };
  return { ok: true, url: url.href };
}
