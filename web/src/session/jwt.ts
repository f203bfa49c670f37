// Reads (never verifies) the payload of a JWT: the page only needs the
// subject and the scope claims; the platform checks signatures.

export type TokenPayload = Record<string, unknown>;

function base64UrlDecode(part: string): string {
  let b64 = part.replace(/-/g, "+").replace(/_/g, "/");
  while (b64.length % 4 !== 0) b64 += "=";
  const binary = atob(b64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/** The decoded payload, or null when the token is not a readable JWT. */
export function decodeTokenPayload(token: string | null | undefined): TokenPayload | null {
  if (!token) return null;
  const part = token.split(".")[1];
  if (part === undefined) return null;
  try {
    const value: unknown = JSON.parse(base64UrlDecode(part));
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as TokenPayload) : null;
  } catch {
    return null;
  }
}

/** Scopes carried by the token: its `scopes` array, else its `scope` string split on spaces. */
export function tokenScopes(token: string | null | undefined): string[] {
  const payload = decodeTokenPayload(token);
  if (!payload) return [];
  if (Array.isArray(payload.scopes)) return payload.scopes.filter((s): s is string => typeof s === "string");
  if (typeof payload.scope === "string") return payload.scope.split(" ").filter((s) => s !== "");
  return [];
}
