// Sign-in family: headless sign-in, rotating refresh, sign-out, single sign-on
// enforcement status and the SSO authorisation redirect stub. These routes
// need no access token.
import type { SimApp, SimContext } from "../../context.ts";
import { bearerToken } from "../../auth.ts";
import { fail, readJsonObject, str } from "../../http.ts";
import { checkPassword, type Membership, type User } from "../../state.ts";

export const SSO_PROVIDERS = ["feishu", "dingtalk", "wecom"] as const;

const BAD_CREDENTIALS = "公司名称、用户名或密码错误";

export function register(api: SimApp, ctx: SimContext): void {
  const { store, tokens } = ctx;

  api.post("/auth/headless-login", async (c) => {
    const body = await readJsonObject(c);
    const company = str(body, "companyName", { max: 200 }) ?? str(body, "company", { max: 200 });
    const username = str(body, "username", { max: 200 });
    const password = str(body, "password", { max: 500, trim: false });
    if (!company || !username || !password) fail(400, "请填写公司名称、用户名和密码");
    str(body, "productId", { max: 100 });

    const enterprise = store.enterpriseByLogin(company);
    const member = enterprise ? store.memberByUsername(enterprise.id, username) : undefined;
    // Same answer for unknown company, unknown user and wrong password.
    if (!enterprise || !member || !checkPassword(member.user, password)) fail(401, BAD_CREDENTIALS);
    if (enterprise.ssoEnforced) {
      fail(403, "该企业已启用强制 SSO 登录,请使用第三方账号登录", {
        ssoEnforced: true,
        provider: enterprise.ssoProvider,
      });
    }
    if (member.user.status !== "active") fail(403, "账号尚未激活");

    const set = tokens.issue(member.user, member.membership);
    return c.json({
      ...set,
      user: { id: member.user.id, username: member.user.username, displayName: member.user.displayName },
      enterprise: { id: enterprise.id, name: enterprise.name, slug: enterprise.slug },
    });
  });

  api.post("/auth/refresh", async (c) => {
    const body = await readJsonObject(c);
    const refreshToken = str(body, "refreshToken", { max: 500 });
    const organizationId = str(body, "organizationId", { max: 100 });
    if (!refreshToken) fail(401, "缺少 refresh token");

    let user!: User;
    let membership!: Membership;
    const rec = tokens.spendRefresh(refreshToken, (r) => {
      const found = store.core.users.get(r.userId);
      if (!found) fail(401, "账号不存在");
      const m = store.membership(found.id, organizationId || r.orgId);
      if (!m) fail(403, "当前账号不属于该企业");
      user = found;
      membership = m;
    });
    const orgId = membership.enterpriseId;
    // Switching organisation starts a new session chain; same org continues it.
    const set = orgId === rec.orgId ? tokens.issue(user, membership, rec.sessionId) : tokens.issue(user, membership);
    return c.json(set);
  });

  api.post("/auth/logout", async (c) => {
    // The console signs out with no body and usually no token: it has
    // already dropped them. Revoke what we are told about, and always succeed.
    const text = await c.req.text();
    if (text.trim() !== "") {
      try {
        const body = JSON.parse(text) as { refreshToken?: unknown };
        if (typeof body.refreshToken === "string") tokens.revokeRefresh(body.refreshToken);
      } catch {
        // Ignore a malformed body: sign-out never fails.
      }
    }
    const bearer = bearerToken(c);
    if (bearer) {
      const v = tokens.verifyAccess(bearer);
      if (v.ok) tokens.revokeSession(v.claims.sid);
    }
    return c.body(null, 204);
  });

  api.get("/auth/sso/enforce-status", (c) => {
    const company = c.req.query("company")?.trim();
    if (!company) fail(400, "缺少参数 company");
    const enterprise = store.enterpriseByLogin(company);
    const enforced = enterprise?.ssoEnforced ?? false;
    return c.json({ enforced, provider: enforced ? enterprise!.ssoProvider : null });
  });

  api.get("/auth/sso/:provider/authorize", (c) => {
    const provider = c.req.param("provider");
    if (!(SSO_PROVIDERS as readonly string[]).includes(provider)) fail(400, `不支持的身份提供方: ${provider}`);
    const returnTo = c.req.query("returnTo") ?? "";
    const slug = c.req.query("slug")?.trim() ?? "";
    if (!slug) fail(400, "缺少参数 slug");
    // Only redirect to known console origins: an open redirect here would let
    // any page bounce users through the platform's sign-in.
    let target: URL;
    try {
      target = new URL(returnTo);
    } catch {
      fail(400, "returnTo 不是合法的地址");
    }
    const origin = target.protocol === "quorin:" ? `quorin://${target.host}` : target.origin;
    if (!ctx.options.ssoReturnOrigins.includes(origin)) fail(400, "returnTo 不在允许的回跳地址列表中");
    const enterprise = store.enterpriseByLogin(slug);
    if (!enterprise) fail(404, "企业不存在");

    // No identity provider runs here: come straight back and say so.
    target.searchParams.set("sso", "unavailable");
    target.searchParams.set("provider", provider);
    target.searchParams.set("slug", enterprise.slug);
    const app = c.req.query("app");
    if (app) target.searchParams.set("app", app);
    return c.redirect(target.toString(), 302);
  });
}
