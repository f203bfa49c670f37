// The enterprise's own IM applications.
//
//   GET    /integrations/settings                   one setting per provider; secrets as `hasSecret` only
//   PUT    /integrations/settings/{provider}        { appId, corpId, agentId, secret?, webhookToken?, webhookAesKey?, approvalCodes }
//   POST   /integrations/settings/{provider}/test   → { ok, error? }
//   DELETE /integrations/settings/{provider}
//
// Reading needs shared:integrations:read or :manage, writes and tests :manage.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import {
  IM_PROVIDERS,
  type ImIntegrationSetting,
  type ImProvider,
} from "../../../../contract/admin/im-integrations.ts";
import { auditWrites } from "../admin-audit/store.ts";
import { imIntegrations, type StoredImIntegration } from "./store.ts";

const READ = requireScope("shared:integrations:read", "shared:integrations:manage");
const MANAGE = requireScope("shared:integrations:manage");

const REQUIRED: Record<ImProvider, Array<"appId" | "corpId">> = {
  feishu: ["appId"],
  dingtalk: ["appId", "corpId"],
  wecom: ["corpId"],
};

function providerOf(raw: string): ImProvider {
  if (!(IM_PROVIDERS as readonly string[]).includes(raw)) fail(404, "未知的集成平台");
  return raw as ImProvider;
}

function approvalCodesOf(body: JsonObject): Record<string, string> {
  const raw = body.approvalCodes ?? {};
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) fail(400, "approvalCodes 须为对象");
  const entries = Object.entries(raw as JsonObject);
  if (entries.length > 50) fail(400, "审批模板码最多 50 条");
  const out: Record<string, string> = {};
  for (const [k, v] of entries) {
    if (typeof v !== "string" || k.trim() === "" || v.trim() === "" || k.length > 64 || v.length > 128) {
      fail(400, "审批类型与模板码须为非空文本");
    }
    out[k.trim()] = v.trim();
  }
  return out;
}

export function register(api: SimApp, ctx: SimContext): void {
  imIntegrations.register(ctx);
  auditWrites(api, ctx, "im-integration", "/integrations/settings");
  const of = (orgId: string) => imIntegrations.of(ctx, orgId);

  const setting = (orgId: string, provider: ImProvider): ImIntegrationSetting => {
    const s = of(orgId);
    const stored = s.configured[provider];
    return {
      provider,
      configured: stored !== undefined,
      platformFallback: s.platformFallback.includes(provider),
      ...(stored?.appId ? { appId: stored.appId } : {}),
      ...(stored?.corpId ? { corpId: stored.corpId } : {}),
      ...(stored?.agentId ? { agentId: stored.agentId } : {}),
      hasSecret: Boolean(stored?.secret),
      approvalCodes: { ...(stored?.approvalCodes ?? {}) },
      ...(stored?.lastTestedAt ? { lastTestedAt: stored.lastTestedAt } : {}),
    };
  };

  api.get("/integrations/settings", READ, (c) => {
    const orgId = authOf(c).orgId;
    return c.json(IM_PROVIDERS.map((p) => setting(orgId, p)));
  });

  api.put("/integrations/settings/:provider", MANAGE, async (c) => {
    const orgId = authOf(c).orgId;
    const provider = providerOf(c.req.param("provider"));
    const body = await readJsonObject(c);
    const field = (key: string) => str(body, key, { max: 256 }) ?? null;
    const secretField = (key: string) => str(body, key, { max: 1024, trim: false }) || null;
    const previous = of(orgId).configured[provider];
    const next: StoredImIntegration = {
      appId: field("appId"),
      corpId: field("corpId"),
      agentId: field("agentId"),
      // A blank or absent secret keeps the stored one.
      secret: secretField("secret") ?? previous?.secret ?? null,
      webhookToken: secretField("webhookToken") ?? previous?.webhookToken ?? null,
      webhookAesKey: secretField("webhookAesKey") ?? previous?.webhookAesKey ?? null,
      approvalCodes: approvalCodesOf(body),
      lastTestedAt: previous?.lastTestedAt ?? null,
    };
    for (const key of REQUIRED[provider]) if (!next[key]) fail(400, `缺少字段 ${key}`);
    if (!next.secret) fail(400, "首次配置须填写 Secret");
    of(orgId).configured[provider] = next;
    return c.json(setting(orgId, provider));
  });

  api.post("/integrations/settings/:provider/test", MANAGE, (c) => {
    const orgId = authOf(c).orgId;
    const provider = providerOf(c.req.param("provider"));
    const stored = of(orgId).configured[provider];
    if (!stored) return c.json({ ok: false, error: "尚未配置凭证" });
    stored.lastTestedAt = ctx.nowIso();
    // The simulated provider hands out a token for a secret of at least 8 characters.
    if (!stored.secret || stored.secret.length < 8) {
      return c.json({ ok: false, error: "换取 access_token 失败:App Secret 无效" });
    }
    return c.json({ ok: true });
  });

  api.delete("/integrations/settings/:provider", MANAGE, (c) => {
    const orgId = authOf(c).orgId;
    const provider = providerOf(c.req.param("provider"));
    if (!of(orgId).configured[provider]) fail(404, "该平台尚未配置");
    delete of(orgId).configured[provider];
    return c.body(null, 204);
  });
}
