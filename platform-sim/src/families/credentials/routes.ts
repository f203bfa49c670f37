// Platform credentials of the enterprise.
//
//   GET    /quorin/credentials                   one row per known platform
//   PUT    /quorin/credentials/{platform}        { fields } merged into what is stored
//   POST   /quorin/credentials/{platform}/test   { ok, reason? } (required fields present; no outside call)
//   DELETE /quorin/credentials/{platform}        the enterprise's own credentials only
//   POST   /quorin/credentials/import-env        platform-wide credentials from the simulator's
//                                                environment (SIM_CREDENTIAL_<PLATFORM>_<FIELD>);
//                                                platform operators only
import type { Context } from "hono";
import type { CredentialTestAnswer, ImportAnswer } from "../../../../contract/credentials.ts";
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject } from "../../http.ts";
import { credentials, missingFields, platformDef, PLATFORMS, rowOf } from "./store.ts";

/** Held by the platform's own operators, never by an enterprise's members. */
export const PLATFORM_OPERATOR_SCOPE = "platform:credential:manage";

const MANAGE = requireScope("quorin:openplatform:manage", "quorin:adapter:configure");
const PLATFORM_ONLY = "平台级凭证由平台运营方管理,企业管理员不能导入或删除";

const envName = (platform: string, field: string) =>
  `SIM_CREDENTIAL_${platform}_${field.replace(/([a-z0-9])([A-Z])/g, "$1_$2")}`.toUpperCase();

export function register(api: SimApp, ctx: SimContext): void {
  credentials.register(ctx);
  const of = (c: Context) => credentials.of(ctx, authOf(c).orgId);
  const defOf = (c: Context) => {
    const def = platformDef(c.req.param("platform") ?? "");
    if (!def) fail(404, `未知平台:${c.req.param("platform")}`);
    return def;
  };

  api.get("/quorin/credentials", (c) => {
    const stored = of(c);
    return c.json(PLATFORMS.map((def) => rowOf(def, stored.get(def.platform))));
  });

  api.post("/quorin/credentials/import-env", MANAGE, (c) => {
    if (!authOf(c).scopes.has(PLATFORM_OPERATOR_SCOPE)) fail(403, PLATFORM_ONLY);
    const stored = of(c);
    const imported: string[] = [];
    for (const def of PLATFORMS) {
      const values: Record<string, string> = {};
      for (const field of def.fields) {
        const v = process.env[envName(def.platform, field.name)]?.trim();
        if (v) values[field.name] = v;
      }
      if (Object.keys(values).length === 0 || missingFields(def, { values, scope: "platform", rotatedAt: 0 }).length)
        continue;
      stored.set(def.platform, { values, scope: "platform", rotatedAt: ctx.now() });
      imported.push(def.platform);
    }
    return c.json({ imported } satisfies ImportAnswer);
  });

  api.put("/quorin/credentials/:platform", MANAGE, async (c) => {
    const def = defOf(c);
    const body = await readJsonObject(c);
    const fields = body.fields;
    if (fields === null || typeof fields !== "object" || Array.isArray(fields)) fail(400, "fields 必须是对象");
    const typed: Record<string, string> = {};
    for (const [name, value] of Object.entries(fields as Record<string, unknown>)) {
      const field = def.fields.find((x) => x.name === name);
      if (!field) fail(400, `${def.label} 没有字段 ${name}`);
      if (typeof value !== "string") fail(400, `字段 ${name} 必须是文本`);
      if (value.length > 4096) fail(400, `字段 ${name} 过长`);
      if (name === "ldu" && value !== "true" && value !== "false") fail(400, "ldu 只能是 true 或 false");
      if (value.trim() !== "") typed[name] = value.trim();
    }
    if (Object.keys(typed).length === 0) fail(400, "没有要保存的字段");
    const stored = of(c);
    const current = stored.get(def.platform);
    // The enterprise's own credentials replace a platform-wide one; they never mix.
    const base = current && current.scope === "enterprise" ? current.values : {};
    stored.set(def.platform, { values: { ...base, ...typed }, scope: "enterprise", rotatedAt: ctx.now() });
    return c.json(rowOf(def, stored.get(def.platform)));
  });

  api.post("/quorin/credentials/:platform/test", MANAGE, (c) => {
    const def = defOf(c);
    const stored = of(c).get(def.platform);
    if (!stored) return c.json({ ok: false, reason: "尚未配置" } satisfies CredentialTestAnswer);
    const missing = missingFields(def, stored);
    return c.json(
      (missing.length
        ? { ok: false, reason: `缺少必填字段:${missing.join("、")}` }
        : { ok: true }) satisfies CredentialTestAnswer,
    );
  });

  api.delete("/quorin/credentials/:platform", MANAGE, (c) => {
    const def = defOf(c);
    const stored = of(c);
    const current = stored.get(def.platform);
    if (!current) fail(404, `${def.label} 尚未配置`);
    if (current.scope === "platform" && !authOf(c).scopes.has(PLATFORM_OPERATOR_SCOPE)) fail(403, PLATFORM_ONLY);
    stored.delete(def.platform);
    return c.json({ ok: true });
  });
}
