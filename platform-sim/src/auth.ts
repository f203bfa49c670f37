// Tokens and request authentication.
//
// Access and id tokens are real HS256 JWTs signed with a key drawn at random
// on every start, so a token from an earlier run never verifies. Refresh
// tokens are opaque and rotate: each one can be spent once.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import type { Context, MiddlewareHandler } from "hono";
import { HttpError, fail } from "./http.ts";
import type { Membership, Store, User } from "./state.ts";

export interface AccessClaims {
  iss: string;
  sub: string;
  org_id: string;
  organization_id: string;
  scopes: string[];
  roles: string[];
  username: string;
  name: string;
  /** Session id: ties access tokens to their refresh-token chain. */
  sid: string;
  token_use: "access";
  iat: number;
  exp: number;
  jti: string;
}

/** What `requireAuth` puts on the context under "auth". */
export interface AuthInfo {
  userId: string;
  orgId: string;
  scopes: ReadonlySet<string>;
  roles: string[];
  sessionId: string;
  claims: AccessClaims;
}

export interface RefreshRecord {
  userId: string;
  orgId: string;
  sessionId: string;
  expiresAt: number;
  /** Set when the token was exchanged (rotation) or revoked (sign-out). */
  spentAt: number | null;
}

export interface TokenSet {
  access_token: string;
  refresh_token: string;
  id_token: string;
  token_type: "Bearer";
  expires_in: number;
  scope: string;
  scopes: string[];
  org_id: string;
  organization_id: string;
}

const ISSUER = "quorin-platform-sim";

function b64url(data: Buffer | string): string {
  return Buffer.from(data).toString("base64url");
}

export class TokenService {
  private readonly key = randomBytes(32);
  private refresh = new Map<string, RefreshRecord>();

  constructor(
    private readonly now: () => number,
    readonly accessTtlSeconds: number,
    readonly refreshTtlSeconds: number,
  ) {}

  sign(payload: object): string {
    const header = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
    const body = b64url(JSON.stringify(payload));
    const sig = createHmac("sha256", this.key).update(`${header}.${body}`).digest("base64url");
    return `${header}.${body}.${sig}`;
  }

  /** Verifies signature, algorithm, use and expiry; gives the claims or a reason. */
  verifyAccess(token: string): { ok: true; claims: AccessClaims } | { ok: false; reason: "invalid" | "expired" } {
    const parts = token.split(".");
    if (parts.length !== 3) return { ok: false, reason: "invalid" };
    const [h, p, s] = parts as [string, string, string];
    let header: unknown;
    let claims: AccessClaims;
    try {
      header = JSON.parse(Buffer.from(h, "base64url").toString("utf8"));
      claims = JSON.parse(Buffer.from(p, "base64url").toString("utf8")) as AccessClaims;
    } catch {
      return { ok: false, reason: "invalid" };
    }
    if (!header || typeof header !== "object" || (header as { alg?: unknown }).alg !== "HS256") {
      return { ok: false, reason: "invalid" };
    }
    const expected = createHmac("sha256", this.key).update(`${h}.${p}`).digest();
    const given = Buffer.from(s, "base64url");
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) return { ok: false, reason: "invalid" };
    if (!claims || claims.token_use !== "access" || typeof claims.sub !== "string" || typeof claims.exp !== "number") {
      return { ok: false, reason: "invalid" };
    }
    if (claims.exp * 1000 <= this.now()) return { ok: false, reason: "expired" };
    return { ok: true, claims };
  }

  /** Mints a full token set for a member; a new session unless `sessionId` continues one. */
  issue(user: User, membership: Membership, sessionId = `ses_${randomBytes(9).toString("base64url")}`): TokenSet {
    const nowMs = this.now();
    const iat = Math.floor(nowMs / 1000);
    const exp = iat + this.accessTtlSeconds;
    const scopes = [...membership.scopes];
    const access: AccessClaims = {
      iss: ISSUER,
      sub: user.id,
      org_id: membership.enterpriseId,
      organization_id: membership.enterpriseId,
      scopes,
      roles: [...membership.roles],
      username: user.username,
      name: user.displayName,
      sid: sessionId,
      token_use: "access",
      iat,
      exp,
      jti: randomBytes(9).toString("base64url"),
    };
    const idToken = this.sign({
      iss: ISSUER,
      sub: user.id,
      aud: "quorin",
      name: user.displayName,
      preferred_username: user.username,
      email: user.email,
      org_id: membership.enterpriseId,
      token_use: "id",
      iat,
      exp,
    });
    const refreshToken = `rt_${randomBytes(32).toString("base64url")}`;
    this.refresh.set(refreshToken, {
      userId: user.id,
      orgId: membership.enterpriseId,
      sessionId,
      expiresAt: nowMs + this.refreshTtlSeconds * 1000,
      spentAt: null,
    });
    return {
      access_token: this.sign(access),
      refresh_token: refreshToken,
      id_token: idToken,
      token_type: "Bearer",
      expires_in: this.accessTtlSeconds,
      scope: scopes.join(" "),
      scopes,
      org_id: membership.enterpriseId,
      organization_id: membership.enterpriseId,
    };
  }

  /**
   * Spends a refresh token. A token can be exchanged once; a second use is
   * refused. The chain it belongs to stays alive, because the console and the
   * native side may race and then adopt the winner's tokens.
   */
  spendRefresh(token: string, check: (rec: RefreshRecord) => void = () => {}): RefreshRecord {
    const rec = this.refresh.get(token);
    if (!rec) fail(401, "refresh token 无效");
    if (rec.spentAt !== null) fail(401, "refresh token 已使用或已撤销");
    if (rec.expiresAt <= this.now()) fail(401, "refresh token 已过期");
    // A refused exchange (e.g. unknown organisation) leaves the token usable.
    check(rec);
    rec.spentAt = this.now();
    return rec;
  }

  /** Revokes every live refresh token of a session (sign-out). */
  revokeSession(sessionId: string): number {
    let n = 0;
    for (const rec of this.refresh.values()) {
      if (rec.sessionId === sessionId && rec.spentAt === null) {
        rec.spentAt = this.now();
        n++;
      }
    }
    return n;
  }

  revokeRefresh(token: string): RefreshRecord | undefined {
    const rec = this.refresh.get(token);
    if (rec && rec.spentAt === null) rec.spentAt = this.now();
    return rec;
  }

  /** Forgets every refresh token (simulator reset). */
  clearRefresh(): void {
    this.refresh.clear();
  }
}

// --- middleware --------------------------------------------------------------

export type AuthEnv = { Variables: { auth: AuthInfo; scopeChecked: boolean } };

export function bearerToken(c: Context): string | undefined {
  const header = c.req.header("authorization");
  if (!header) return undefined;
  const m = /^Bearer\s+(\S+)\s*$/i.exec(header);
  return m?.[1];
}

/**
 * Authenticates the request and checks tenancy: an `X-Enterprise-Id` header,
 * when given, must name the token's own organisation. `allowQueryToken` lets
 * an event stream (which cannot carry headers) pass `access_token` in the query.
 */
export function authenticate(c: Context, tokens: TokenService, allowQueryToken: boolean): AuthInfo {
  let token = bearerToken(c);
  if (!token && allowQueryToken) token = c.req.query("access_token") || undefined;
  if (!token) fail(401, "未登录或缺少访问令牌");
  const result = tokens.verifyAccess(token);
  if (!result.ok) fail(401, result.reason === "expired" ? "访问令牌已过期" : "访问令牌无效");
  const claims = result.claims;
  const enterpriseHeader = c.req.header("x-enterprise-id")?.trim();
  if (enterpriseHeader && enterpriseHeader !== claims.org_id) {
    fail(403, "X-Enterprise-Id 与当前登录的企业不一致");
  }
  return {
    userId: claims.sub,
    orgId: claims.org_id,
    scopes: new Set(claims.scopes ?? []),
    roles: claims.roles ?? [],
    sessionId: claims.sid,
    claims,
  };
}

export function requireAuth(
  tokens: TokenService,
  opts: { allowQueryToken?: boolean } = {},
): MiddlewareHandler<AuthEnv> {
  return async (c, next) => {
    if (!c.get("auth")) c.set("auth", authenticate(c, tokens, opts.allowQueryToken ?? false));
    await next();
  };
}

/** The authenticated caller; throws 401 when a route forgot `requireAuth`. */
export function authOf(c: Context): AuthInfo {
  const auth = c.get("auth") as AuthInfo | undefined;
  if (!auth) throw new HttpError(401, "未登录或缺少访问令牌");
  return auth;
}

/**
 * Refuses with 403 unless the caller holds at least one of the scopes (exact
 * string membership, no wildcards, like the console's own checks).
 */
export function requireScope(...scopes: string[]): MiddlewareHandler<AuthEnv> {
  if (scopes.length === 0) throw new Error("requireScope needs at least one scope");
  return async (c, next) => {
    const auth = authOf(c);
    if (!scopes.some((s) => auth.scopes.has(s))) {
      fail(403, `权限不足: 需要 ${scopes.join(" 或 ")}`, { requiredScopes: scopes });
    }
    c.set("scopeChecked", true);
    await next();
  };
}

export const NO_GRANT_MESSAGE = "当前账号未获授权使用此应用";

/** Whether the member holds the product's grant now (withdrawals apply at once). */
export function hasProductGrant(store: Store, auth: AuthInfo, productId: string): boolean {
  return store.membership(auth.userId, auth.orgId)?.products.includes(productId) ?? false;
}

/** Refuses with 403, as the access check does, unless the caller holds the product's grant. */
export function requireProductGrant(store: Store, productId: string): MiddlewareHandler<AuthEnv> {
  return async (c, next) => {
    if (c.req.method !== "OPTIONS" && !hasProductGrant(store, authOf(c), productId)) {
      fail(403, NO_GRANT_MESSAGE, { productId, authorized: false });
    }
    await next();
  };
}

/**
 * Marks a write that any signed-in member may make about themselves (own
 * profile, own notifications), so the missing-scope guard lets it through.
 */
export const selfService: MiddlewareHandler<AuthEnv> = async (c, next) => {
  authOf(c);
  c.set("scopeChecked", true);
  await next();
};
