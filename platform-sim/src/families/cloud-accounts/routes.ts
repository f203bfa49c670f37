// Cloud billing accounts of the caller's enterprise.
//
//   GET    /cloud-accounts                  accounts with the credential's name
//   POST   /cloud-accounts                  { name, credentialId, budgetAmount?, regionList }
//   PATCH  /cloud-accounts/{id}             { name, budgetAmount (null = none), regionList }
//   POST   /cloud-accounts/{id}/check       refresh from the provider
//   POST   /cloud-accounts/check-all        → { checked, succeeded, failed }
//   GET    /cloud-accounts/{id}/diagnose    → { status: ok|warning|error, message }
//   DELETE /cloud-accounts/{id}             the credential stays
//
// Reading needs shared:cloud-account:read or :manage, writes :manage.
import { authOf, requireScope } from "../../auth.ts";
import type { SimApp, SimContext } from "../../context.ts";
import { fail, readJsonObject, str, type JsonObject } from "../../http.ts";
import type { CloudAccountReply } from "../../../../contract/admin/cloud.ts";
import { auditWrites } from "../admin-audit/store.ts";
import { cloudCredentials } from "../cloud-credentials/store.ts";
import { cloudAccounts, currencyOf, daysLeft, type StoredCloudAccount } from "./store.ts";

const READ = requireScope("shared:cloud-account:read", "shared:cloud-account:manage");
const MANAGE = requireScope("shared:cloud-account:manage");

function budgetOf(body: JsonObject): number | null | undefined {
  const raw = body.budgetAmount;
  if (raw === undefined) return undefined;
  if (raw === null) return null;
  if (typeof raw !== "number" || !Number.isFinite(raw) || raw < 0) fail(400, "请填写有效的预算金额(非负数)。");
  return raw;
}

function regionsOf(body: JsonObject): string[] {
  const raw = body.regionList ?? [];
  if (!Array.isArray(raw) || raw.some((r) => typeof r !== "string" || r.length > 64) || raw.length > 50) {
    fail(400, "regionList 须为地域名称列表");
  }
  return [...new Set((raw as string[]).map((r) => r.trim()).filter(Boolean))];
}

export function register(api: SimApp, ctx: SimContext): void {
  cloudAccounts.register(ctx);
  auditWrites(api, ctx, "cloud-account", "/cloud-accounts");
  const of = (orgId: string) => cloudAccounts.of(ctx, orgId);
  const find = (orgId: string, id: string) => of(orgId).find((x) => x.id === id) ?? fail(404, "云账户不存在");
  const credentialOf = (orgId: string, a: StoredCloudAccount) =>
    a.credentialId === null ? undefined : cloudCredentials.of(ctx, orgId).find((x) => x.id === a.credentialId);

  const reply = (orgId: string, a: StoredCloudAccount): CloudAccountReply => {
    const cred = credentialOf(orgId, a);
    const days = daysLeft(a);
    return {
      id: a.id,
      name: a.name,
      provider: a.provider,
      ...(cred ? { credentialId: cred.id, credentialName: cred.name } : {}),
      balance: a.balance,
      balanceCurrency: a.balanceCurrency,
      monthlySpend: a.monthlySpend,
      dailyAvgSpend: a.dailyAvgSpend,
      ...(a.budgetAmount !== null ? { budgetAmount: a.budgetAmount } : {}),
      ...(days !== null ? { estimatedDaysLeft: days } : {}),
      status: a.status,
      ...(a.lastCheckAt ? { lastCheckAt: a.lastCheckAt } : {}),
      ...(a.lastCheckError ? { lastCheckError: a.lastCheckError } : {}),
      regionList: [...a.regionList],
    };
  };

  // One provider call: the credential decides the outcome.
  const check = (orgId: string, a: StoredCloudAccount): boolean => {
    const cred = credentialOf(orgId, a);
    a.lastCheckAt = ctx.nowIso();
    if (!cred) {
      a.status = "error";
      a.lastCheckError = "无关联凭证,无法调用厂商接口";
    } else if (cred.status === "invalid") {
      a.status = "invalid";
      a.lastCheckError = "凭证已失效,请重新验证云凭证";
    } else {
      a.status = "active";
      a.lastCheckError = null;
    }
    return a.status === "active";
  };

  api.get("/cloud-accounts", READ, (c) => {
    const orgId = authOf(c).orgId;
    return c.json(of(orgId).map((a) => reply(orgId, a)));
  });

  api.post("/cloud-accounts/check-all", MANAGE, (c) => {
    const orgId = authOf(c).orgId;
    const list = of(orgId);
    const succeeded = list.filter((a) => check(orgId, a)).length;
    return c.json({ checked: list.length, succeeded, failed: list.length - succeeded });
  });

  api.post("/cloud-accounts", MANAGE, async (c) => {
    const orgId = authOf(c).orgId;
    const body = await readJsonObject(c);
    const name = str(body, "name", { required: true, max: 100 });
    const credentialId = str(body, "credentialId", { max: 64 });
    if (!credentialId) fail(400, "请选择一对关联凭证。");
    const cred = cloudCredentials.of(ctx, orgId).find((x) => x.id === credentialId);
    if (!cred) fail(400, "关联凭证不存在");
    const account: StoredCloudAccount = {
      id: ctx.store.nextId("cac"),
      name,
      provider: cred.provider,
      credentialId,
      balance: 5_000,
      balanceCurrency: currencyOf(cred.provider),
      monthlySpend: 0,
      dailyAvgSpend: 0,
      budgetAmount: budgetOf(body) ?? null,
      status: "unchecked",
      lastCheckAt: null,
      lastCheckError: null,
      regionList: regionsOf(body),
    };
    of(orgId).push(account);
    return c.json(reply(orgId, account), 201);
  });

  api.patch("/cloud-accounts/:id", MANAGE, async (c) => {
    const orgId = authOf(c).orgId;
    const a = find(orgId, c.req.param("id"));
    const body = await readJsonObject(c);
    a.name = str(body, "name", { required: true, max: 100 });
    const budget = budgetOf(body);
    if (budget !== undefined) a.budgetAmount = budget;
    if (body.regionList !== undefined) a.regionList = regionsOf(body);
    return c.json(reply(orgId, a));
  });

  api.post("/cloud-accounts/:id/check", MANAGE, (c) => {
    const orgId = authOf(c).orgId;
    const a = find(orgId, c.req.param("id"));
    check(orgId, a);
    return c.json(reply(orgId, a));
  });

  api.get("/cloud-accounts/:id/diagnose", READ, (c) => {
    const orgId = authOf(c).orgId;
    const a = find(orgId, c.req.param("id"));
    const days = daysLeft(a);
    if (a.status === "invalid" || a.status === "error" || !credentialOf(orgId, a)) {
      return c.json({ status: "error", message: a.lastCheckError ?? "关联凭证缺失或失效,无法拉取账单" });
    }
    const overBudget = a.budgetAmount !== null && a.monthlySpend > a.budgetAmount;
    if ((days !== null && days < 7) || overBudget) {
      const why = overBudget ? "本月支出已超出预算" : `余额预计约 ${days} 天后耗尽`;
      return c.json({ status: "warning", message: `${why},请及时处理。` });
    }
    return c.json({ status: "ok", message: "余额充足,支出在预算范围内。" });
  });

  api.delete("/cloud-accounts/:id", MANAGE, (c) => {
    const orgId = authOf(c).orgId;
    const list = of(orgId);
    list.splice(list.indexOf(find(orgId, c.req.param("id"))), 1);
    return c.body(null, 204);
  });
}
