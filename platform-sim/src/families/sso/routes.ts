// Single sign-on federations (OIDC or SAML 2.0) of the caller's enterprise.
//
//   GET    /sso                      configurations; secrets as presence flags only
//   POST   /sso                      { provider, name, isEnabled, enforceLogin, config }
//   PATCH  /sso/{id}                 the same; a blank or absent secret/certificate keeps the stored one
//   DELETE /sso/{id}
//   POST   /sso/{id}/test[?probe=1]  completeness check; the probe fetches discovery (public addresses only)
//   GET    /sso/{id}/sp-metadata     the service provider's SAML metadata (XML)
//
// Reading needs shared:settings:read or :manage, writes :manage.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { bool, fail, readJsonObject, requestOrigin, str, type JsonObject } from "../../http.ts";
import type { SsoConfigReply, SsoTestReply } from "../../../../contract/admin/sso.ts";
import { auditWrites } from "../admin-audit/store.ts";
import { probeDiscovery } from "./probe.ts";
import { ssoConfigs, type SsoConfig, type SsoProtocol } from "./store.ts";

const READ = requireScope("shared:settings:read", "shared:settings:manage");
const MANAGE = requireScope("shared:settings:manage");

function reply(cfg: SsoConfig): SsoConfigReply {
  const { clientSecret, idpX509Cert, ...visible } = cfg.config;
  return {
    ...cfg,
    config: { ...visible },
    clientSecretSet: Boolean(clientSecret),
    idpX509CertSet: Boolean(idpX509Cert),
  };
}

function isHttpUrl(v: string | undefined): boolean {
  if (!v) return false;
  try {
    const u = new URL(v);
    return u.protocol === "https:" || u.protocol === "http:";
  } catch {
    return false;
  }
}

function readConfig(
  body: JsonObject,
  protocol: SsoProtocol,
  stored: SsoConfig["config"] | undefined,
): SsoConfig["config"] {
  const raw = body.config;
  if (raw === undefined || raw === null || typeof raw !== "object" || Array.isArray(raw)) fail(400, "缺少字段 config");
  const cfg = raw as JsonObject;
  const s = (key: string, max = 2048) => str(cfg, key, { max });
  if (protocol === "oidc") {
    const issuer = s("issuer");
    const clientId = s("clientId", 256);
    if (!issuer || !clientId) fail(400, "OIDC 需填写 Issuer 与 Client ID。");
    if (!isHttpUrl(issuer)) fail(400, "Issuer 须为 http(s) 地址");
    const discoveryUrl = s("discoveryUrl");
    if (discoveryUrl && !isHttpUrl(discoveryUrl)) fail(400, "Discovery URL 须为 http(s) 地址");
    const clientSecret = str(cfg, "clientSecret", { max: 1024, trim: false }) || stored?.clientSecret;
    if (!clientSecret) fail(400, "Client Secret 必填。");
    return { issuer, clientId, clientSecret, ...(discoveryUrl ? { discoveryUrl } : {}) };
  }
  const idpEntityId = s("idpEntityId");
  const idpSsoUrl = s("idpSsoUrl");
  if (!idpEntityId || !idpSsoUrl) fail(400, "SAML 需填写 IdP Entity ID 与 IdP SSO URL。");
  if (!isHttpUrl(idpSsoUrl)) fail(400, "IdP SSO URL 须为 http(s) 地址");
  const idpX509Cert = s("idpX509Cert", 16_384) || stored?.idpX509Cert;
  if (!idpX509Cert) fail(400, "IdP X.509 证书必填。");
  return { idpEntityId, idpSsoUrl, idpX509Cert };
}

function protocolOf(body: JsonObject): SsoProtocol {
  const p = str(body, "provider", { required: true, max: 16 }).toLowerCase();
  if (p !== "oidc" && p !== "saml") fail(400, "provider 须为 oidc 或 saml");
  return p;
}

function xmlText(v: string): string {
  return v.replace(/[<>&"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

export function register(api: SimApp, ctx: SimContext): void {
  ssoConfigs.register(ctx);
  auditWrites(api, ctx, "sso", "/sso");
  const of = (orgId: string) => ssoConfigs.of(ctx, orgId);
  const find = (orgId: string, id: string) => of(orgId).find((x) => x.id === id) ?? fail(404, "SSO 配置不存在");

  api.get("/sso", READ, (c) => c.json(of(authOf(c).orgId).map(reply)));

  api.post("/sso", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const provider = protocolOf(body);
    const cfg: SsoConfig = {
      id: ctx.store.nextId("sso"),
      name: str(body, "name", { required: true, max: 100 }),
      provider,
      isEnabled: bool(body, "isEnabled", false) ?? false,
      enforceLogin: bool(body, "enforceLogin", false) ?? false,
      updatedAt: ctx.nowIso(),
      config: readConfig(body, provider, undefined),
    };
    of(authOf(c).orgId).push(cfg);
    return c.json(reply(cfg), 201);
  });

  api.patch("/sso/:id", MANAGE, async (c) => {
    const cfg = find(authOf(c).orgId, c.req.param("id"));
    const body = await readJsonObject(c);
    const provider = protocolOf(body);
    // A stored secret only carries over within the same protocol.
    const config = readConfig(body, provider, provider === cfg.provider ? cfg.config : undefined);
    Object.assign(cfg, {
      name: str(body, "name", { required: true, max: 100 }),
      provider,
      isEnabled: bool(body, "isEnabled", cfg.isEnabled) ?? cfg.isEnabled,
      enforceLogin: bool(body, "enforceLogin", cfg.enforceLogin) ?? cfg.enforceLogin,
      updatedAt: ctx.nowIso(),
      config,
    });
    return c.json(reply(cfg));
  });

  api.delete("/sso/:id", MANAGE, (c) => {
    const list = of(authOf(c).orgId);
    const cfg = find(authOf(c).orgId, c.req.param("id"));
    list.splice(list.indexOf(cfg), 1);
    return c.body(null, 204);
  });

  api.post("/sso/:id/test", MANAGE, async (c) => {
    const cfg = find(authOf(c).orgId, c.req.param("id"));
    const k = cfg.config;
    const item = (field: string, pass: boolean, ok: string, bad: string) => ({ field, pass, message: pass ? ok : bad });
    const items =
      cfg.provider === "oidc"
        ? [
            item("issuer", isHttpUrl(k.issuer), "Issuer 格式有效", "Issuer 须为 http(s) 地址"),
            item("clientId", Boolean(k.clientId), "已填写", "缺少 Client ID"),
            item("clientSecret", Boolean(k.clientSecret), "已配置", "缺少 Client Secret"),
            ...(k.discoveryUrl
              ? [item("discoveryUrl", isHttpUrl(k.discoveryUrl), "格式有效", "Discovery URL 须为 http(s) 地址")]
              : []),
          ]
        : [
            item("idpEntityId", Boolean(k.idpEntityId), "已填写", "缺少 IdP Entity ID"),
            item("idpSsoUrl", isHttpUrl(k.idpSsoUrl), "格式有效", "IdP SSO URL 须为 http(s) 地址"),
            item(
              "idpX509Cert",
              /-----BEGIN CERTIFICATE-----[\s\S]+-----END CERTIFICATE-----/.test(k.idpX509Cert ?? ""),
              "证书格式有效",
              "证书须为 PEM 格式",
            ),
          ];
    const result: SsoTestReply = { ok: items.every((i) => i.pass), items };
    if (cfg.provider === "oidc" && c.req.query("probe") === "1") {
      const address = k.discoveryUrl || `${(k.issuer ?? "").replace(/\/+$/, "")}/.well-known/openid-configuration`;
      const probe = await probeDiscovery(address);
      result.discoveryReachable = probe.reachable;
      result.discoveryMessage = probe.message;
    }
    return c.json(result);
  });

  api.get("/sso/:id/sp-metadata", READ, (c) => {
    const orgId = authOf(c).orgId;
    const cfg = find(orgId, c.req.param("id"));
    const base = `${requestOrigin(c)}/sso/${encodeURIComponent(orgId)}`;
    const xml = [
      `<?xml version="1.0" encoding="UTF-8"?>`,
      `<md:EntityDescriptor xmlns:md="urn:oasis:names:tc:SAML:2.0:metadata" entityID="${xmlText(base)}">`,
      `  <md:SPSSODescriptor AuthnRequestsSigned="false" WantAssertionsSigned="true" protocolSupportEnumeration="urn:oasis:names:tc:SAML:2.0:protocol">`,
      `    <md:NameIDFormat>urn:oasis:names:tc:SAML:1.1:nameid-format:emailAddress</md:NameIDFormat>`,
      `    <md:AssertionConsumerService Binding="urn:oasis:names:tc:SAML:2.0:bindings:HTTP-POST" Location="${xmlText(`${base}/${encodeURIComponent(cfg.id)}/acs`)}" index="0"/>`,
      `  </md:SPSSODescriptor>`,
      `</md:EntityDescriptor>`,
      "",
    ].join("\n");
    return c.body(xml, 200, { "Content-Type": "application/samlmetadata+xml; charset=utf-8" });
  });
}
