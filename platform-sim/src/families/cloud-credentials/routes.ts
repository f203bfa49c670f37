// Cloud credentials of the caller's enterprise.
//
//   GET    /cloud-credentials               masked key id, no secret
//   POST   /cloud-credentials               { name, provider, accessKeyId, accessKeySecret, extraConfig? }
//   PATCH  /cloud-credentials/{id}          { name, accessKeyId?, accessKeySecret?, extraConfig? } absent = kept
//   POST   /cloud-credentials/{id}/verify   → { valid, message }
//   DELETE /cloud-credentials/{id}          accounts on it lose their credential
//
// Reading needs shared:credential:read or :manage, writes :manage.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import { CLOUD_PROVIDERS, type CloudCredentialReply } from "../../../../contract/admin/cloud.ts";
import { auditWrites } from "../admin-audit/store.ts";
import { cloudAccounts } from "../cloud-accounts/store.ts";
import { cloudCredentials, maskKeyId, PROVIDER_EXTRAS, type StoredCloudCredential } from "./store.ts";

const READ = requireScope("shared:credential:read", "shared:credential:manage");
const MANAGE = requireScope("shared:credential:manage");

function reply(c: StoredCloudCredential): CloudCredentialReply {
  return {
    id: c.id,
    name: c.name,
    provider: c.provider,
    accessKeyId: maskKeyId(c.accessKeyId),
    ...(c.region ? { region: c.region } : {}),
    status: c.status,
    ...(c.lastVerifiedAt ? { lastVerifiedAt: c.lastVerifiedAt } : {}),
  };
}

/** The filled extra fields of the provider; the whole group when any is given. */
function readExtras(body: JsonObject, provider: string, creating: boolean): Record<string, string> | undefined {
  const def = PROVIDER_EXTRAS[provider];
  const raw = body.extraConfig;
  if (raw !== undefined && raw !== null && (typeof raw !== "object" || Array.isArray(raw))) {
    fail(400, "extraConfig 必须是对象");
  }
  const given = (raw ?? {}) as JsonObject;
  const out: Record<string, string> = {};
  for (const key of [...(def?.required ?? []), ...(def?.optional ?? [])]) {
    const v = str(given, key, { max: 16_384 });
    if (v) out[key] = v;
  }
  const anyGiven = Object.keys(out).length > 0;
  if ((creating || anyGiven) && def && def.required.some((k) => !out[k])) fail(400, "请填写完整的平台配置必填字段");
  if (out.serviceAccountJson !== undefined) {
    try {
      JSON.parse(out.serviceAccountJson);
    } catch {
      fail(400, "JSON 格式错误");
    }
  }
  return anyGiven || creating ? out : undefined;
}

export function register(api: SimApp, ctx: SimContext): void {
  cloudCredentials.register(ctx);
  auditWrites(api, ctx, "cloud-credential", "/cloud-credentials");
  const of = (orgId: string) => cloudCredentials.of(ctx, orgId);
  const find = (orgId: string, id: string) => of(orgId).find((x) => x.id === id) ?? fail(404, "云凭证不存在");

  api.get("/cloud-credentials", READ, (c) => c.json(of(authOf(c).orgId).map(reply)));

  api.post("/cloud-credentials", MANAGE, async (c) => {
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 100 });
    const provider = str(body, "provider", { required: true, oneOf: CLOUD_PROVIDERS });
    const extraConfig = readExtras(body, provider, true) ?? {};
    const accessKeyId = provider === "rainyun" ? "" : (str(body, "accessKeyId", { max: 256 }) ?? "");
    const accessKeySecret = str(body, "accessKeySecret", { max: 4096, trim: false }) ?? "";
    if (provider === "rainyun" && !accessKeySecret) fail(400, "请填写 API Key。");
    if (provider !== "rainyun" && provider !== "google" && (!accessKeyId || !accessKeySecret)) {
      fail(400, "请填写 AccessKeyId 与 AccessKeySecret。");
    }
    const cred: StoredCloudCredential = {
      id: ctx.store.nextId("ccr"),
      name,
      provider,
      accessKeyId,
      accessKeySecret,
      extraConfig,
      region: str(body, "region", { max: 64 }) ?? null,
      status: "pending",
      lastVerifiedAt: null,
      createdAt: ctx.nowIso(),
    };
    of(authOf(c).orgId).push(cred);
    return c.json(reply(cred), 201);
  });

  api.patch("/cloud-credentials/:id", MANAGE, async (c) => {
    const cred = find(authOf(c).orgId, c.req.param("id"));
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 100 });
    const extras = readExtras(body, cred.provider, false);
    const keyId = cred.provider === "rainyun" ? undefined : str(body, "accessKeyId", { max: 256 });
    const secret = str(body, "accessKeySecret", { max: 4096, trim: false }) || undefined;
    cred.name = name;
    if (extras) cred.extraConfig = extras;
    if (keyId || secret) {
      if (keyId) cred.accessKeyId = keyId;
      if (secret) cred.accessKeySecret = secret;
      // New keys are unproven until verified again.
      cred.status = "pending";
    }
    return c.json(reply(cred));
  });

  api.post("/cloud-credentials/:id/verify", MANAGE, (c) => {
    const cred = find(authOf(c).orgId, c.req.param("id"));
    // The simulated provider accepts a secret of at least 8 characters that does not say "invalid".
    const secret = cred.provider === "google" ? (cred.extraConfig.serviceAccountJson ?? "") : cred.accessKeySecret;
    const valid = secret.length >= 8 && !/invalid/i.test(secret);
    cred.status = valid ? "active" : "invalid";
    cred.lastVerifiedAt = ctx.nowIso();
    return c.json({
      valid,
      message: valid ? "凭证有效,已通过厂商接口校验。" : "凭证无效:厂商接口拒绝了该访问密钥。",
    });
  });

  api.delete("/cloud-credentials/:id", MANAGE, (c) => {
    const orgId = authOf(c).orgId;
    const cred = find(orgId, c.req.param("id"));
    const list = of(orgId);
    list.splice(list.indexOf(cred), 1);
    for (const account of cloudAccounts.of(ctx, orgId)) {
      if (account.credentialId === cred.id) account.credentialId = null;
    }
    return c.body(null, 204);
  });
}
