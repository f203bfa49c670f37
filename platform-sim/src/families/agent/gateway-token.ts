// Gateway tokens: what the desktop gets for a started runtime and hands the
// page as the endpoint's `token`. A JWT (HS256, a key of its own drawn per
// simulator) whose payload carries the member's `scopes` and `roles`, so the
// page can decode them and the gateway can check them.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import type { AuthInfo } from "../../auth.ts";
import type { SimContext } from "../../context.ts";
import type { Store } from "../../state.ts";

export interface GatewayClaims {
  sub: string;
  org_id: string;
  scopes: string[];
  roles: string[];
  token_use: "openclaw-gateway";
  iat: number;
  exp: number;
}

const TTL_SECONDS = 12 * 3600;
const keys = new WeakMap<Store, Buffer>();
function keyOf(ctx: SimContext): Buffer {
  let key = keys.get(ctx.store);
  if (!key) keys.set(ctx.store, (key = randomBytes(32)));
  return key;
}

const b64 = (s: string) => Buffer.from(s).toString("base64url");

export function issueGatewayToken(ctx: SimContext, auth: AuthInfo): { token: string; expiresAt: number } {
  const iat = Math.floor(ctx.now() / 1000);
  const claims: GatewayClaims = {
    sub: auth.userId,
    org_id: auth.orgId,
    scopes: [...auth.scopes],
    roles: [...auth.roles],
    token_use: "openclaw-gateway",
    iat,
    exp: iat + TTL_SECONDS,
  };
  const head = `${b64(JSON.stringify({ alg: "HS256", typ: "JWT" }))}.${b64(JSON.stringify(claims))}`;
  const sig = createHmac("sha256", keyOf(ctx)).update(head).digest("base64url");
  return { token: `${head}.${sig}`, expiresAt: claims.exp * 1000 };
}

export function verifyGatewayToken(ctx: SimContext, token: string): GatewayClaims | null {
  const parts = token.split(".");
  if (parts.length !== 3) return null;
  const [h, p, s] = parts as [string, string, string];
  const expected = createHmac("sha256", keyOf(ctx)).update(`${h}.${p}`).digest();
  const given = Buffer.from(s, "base64url");
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) return null;
  let claims: GatewayClaims;
  try {
    claims = JSON.parse(Buffer.from(p, "base64url").toString("utf8")) as GatewayClaims;
  } catch {
    return null;
  }
  if (claims.token_use !== "openclaw-gateway" || claims.exp * 1000 <= ctx.now()) return null;
  return claims;
}
