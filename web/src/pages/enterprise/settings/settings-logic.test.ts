import { describe, expect, it } from "vitest";
import {
  accountRequest,
  credentialRequest,
  effectiveSwitch,
  exportFileName,
  formatDays,
  formatMinute,
  formatMoney,
  lowOnDays,
  pageCount,
  pageOffset,
  parseBudget,
  parseRegions,
  parseTime,
  quietHoursRequest,
  readAuditPage,
  ssoForm,
  ssoHasStoredSecret,
  ssoProtocol,
  ssoRequest,
  switchKey,
} from "./settings-logic";

describe("single sign-on", () => {
  it.each([
    [{ provider: "oidc" }, "oidc"],
    [{ provider: "OIDC" }, "oidc"],
    [{ protocol: " Oidc " }, "oidc"],
    [{ provider: "saml" }, "saml"],
    [{ provider: "oauth" }, "saml"],
    [{}, "saml"],
  ])("detects the protocol of %j", (c, want) => expect(ssoProtocol(c)).toBe(want));

  const stored = {
    id: "s1",
    name: "Okta",
    provider: "oidc",
    clientSecretSet: true,
    config: { issuer: "https://i.example", clientId: "c" },
  };

  it("keeps the stored secret when the field is left blank and replaces it when typed", () => {
    const form = ssoForm(stored);
    expect(form.clientSecret).toBe("");
    expect(ssoHasStoredSecret(stored, "oidc")).toBe(true);
    expect(ssoHasStoredSecret(stored, "saml")).toBe(false);
    const kept = ssoRequest(form, true);
    expect(kept).toEqual({
      body: {
        provider: "oidc",
        name: "Okta",
        isEnabled: false,
        enforceLogin: false,
        config: { issuer: "https://i.example", clientId: "c" },
      },
    });
    expect(ssoRequest({ ...form, clientSecret: "new" }, true)).toMatchObject({
      body: { config: { clientSecret: "new" } },
    });
  });

  it.each([
    [{ name: " " }, false, "请填写配置名称。"],
    [{ name: "x", issuer: "" }, false, "OIDC 需填写 Issuer 与 Client ID。"],
    [{ name: "x", issuer: "i", clientId: "c" }, false, "Client Secret 必填。"],
    [{ name: "x", protocol: "saml" as const, idpEntityId: "e" }, true, "SAML 需填写 IdP Entity ID 与 IdP SSO URL。"],
    [{ name: "x", protocol: "saml" as const, idpEntityId: "e", idpSsoUrl: "u" }, false, "IdP X.509 证书必填。"],
  ])("refuses %j (editing %s)", (patch, editing, error) => {
    expect(ssoRequest({ ...ssoForm(), ...patch }, editing)).toEqual({ error });
  });
});

describe("cloud accounts", () => {
  it.each([
    [1234.567, "CNY", "CNY 1,234.57"],
    [0, "USD", "USD 0"],
    [12.5, undefined, "12.5"],
    [undefined, "CNY", "—"],
    [Number.NaN, "CNY", "—"],
  ])("formats %s %s as %s", (amount, currency, want) => expect(formatMoney(amount, currency, "en-US")).toBe(want));

  it.each([
    [6.5, "6.5", true],
    [7, "7.0", false],
    [undefined, "—", false],
  ])("days left %s", (days, text, low) => {
    expect(formatDays(days)).toBe(text);
    expect(lowOnDays(days)).toBe(low);
  });

  it("reads regions and budgets", () => {
    expect(parseRegions("cn-hangzhou,\nus-east-1, ,")).toEqual(["cn-hangzhou", "us-east-1"]);
    expect(parseBudget("-1")).toEqual({ error: "请填写有效的预算金额(非负数)。" });
    expect(parseBudget("abc")).toHaveProperty("error");
    expect(parseBudget("  ")).toEqual({ value: null });
    expect(parseBudget("5000")).toEqual({ value: 5000 });
  });
});

describe("cloud credential saves", () => {
  const form = (over: Partial<Parameters<typeof credentialRequest>[0]>) => ({
    name: "主账号",
    provider: "aliyun",
    accessKeyId: "",
    accessKeySecret: "",
    extras: {},
    ...over,
  });
  const azure = { subscriptionId: "s", tenantId: "t", resourceGroup: "g", sshPublicKey: "ssh-ed25519 A" };
  it.each([
    ["a blank name", form({ name: " " }), false, { error: "请填写凭证名称。" }],
    [
      "a key pair missing its secret",
      form({ accessKeyId: "LTAI1" }),
      false,
      { error: "请填写 AccessKeyId 与 AccessKeySecret。" },
    ],
    ["rainyun without its key", form({ provider: "rainyun" }), false, { error: "请填写 API Key。" }],
    [
      "rainyun never sends a key id",
      form({ provider: "rainyun", accessKeyId: "x", accessKeySecret: "rk-12345678" }),
      false,
      { create: { name: "主账号", provider: "rainyun", accessKeyId: "", accessKeySecret: "rk-12345678" } },
    ],
    [
      "a new azure credential without its extras",
      form({ provider: "azure", accessKeyId: "a", accessKeySecret: "b" }),
      false,
      { error: "请填写完整的平台配置必填字段" },
    ],
    [
      "a new azure credential with its extras (trimmed)",
      form({ provider: "azure", accessKeyId: "a", accessKeySecret: "b", extras: { ...azure, tenantId: " t " } }),
      false,
      { create: { name: "主账号", provider: "azure", accessKeyId: "a", accessKeySecret: "b", extraConfig: azure } },
    ],
    [
      "editing azure with only the tenant id",
      form({ provider: "azure", extras: { tenantId: "t2" } }),
      true,
      { error: "请填写完整的平台配置必填字段" },
    ],
    [
      "editing with nothing typed keeps keys and extras",
      form({ provider: "azure" }),
      true,
      { update: { name: "主账号" } },
    ],
    [
      "editing with a new secret only",
      form({ accessKeySecret: "new-secret" }),
      true,
      { update: { name: "主账号", accessKeySecret: "new-secret" } },
    ],
    [
      "a google service-account text that is not JSON",
      form({ provider: "google", extras: { serviceAccountJson: "{", projectId: "p", sshPublicKey: "k" } }),
      false,
      { error: "JSON 格式错误" },
    ],
    [
      "huawei without its optional domain id",
      form({ provider: "huawei", accessKeyId: "HW", accessKeySecret: "sk" }),
      false,
      { create: { name: "主账号", provider: "huawei", accessKeyId: "HW", accessKeySecret: "sk" } },
    ],
  ])("%s", (_, f, editing, want) => expect(credentialRequest(f, editing)).toEqual(want));
});

describe("cloud account saves", () => {
  const form = { name: " 生产 ", credentialId: "ccr_1", budget: "", regions: "cn-hangzhou,\nus-east-1" };
  it.each([
    ["a blank name", { ...form, name: "" }, false, { error: "请填写账户名称。" }],
    ["a negative budget", { ...form, budget: "-1" }, false, { error: "请填写有效的预算金额(非负数)。" }],
    ["no credential", { ...form, credentialId: "" }, false, { error: "请选择一对关联凭证。" }],
    [
      "a blank budget is left out on create",
      form,
      false,
      { create: { name: "生产", credentialId: "ccr_1", regionList: ["cn-hangzhou", "us-east-1"] } },
    ],
    [
      "a blank budget removes it on edit",
      { ...form, budget: " " },
      true,
      { update: { name: "生产", budgetAmount: null, regionList: ["cn-hangzhou", "us-east-1"] } },
    ],
    [
      "a budget",
      { ...form, budget: "5000", regions: "" },
      true,
      { update: { name: "生产", budgetAmount: 5000, regionList: [] } },
    ],
  ])("%s", (_, f, editing, want) => expect(accountRequest(f, editing)).toEqual(want));
});

describe("audit log", () => {
  it("pages replies of every form", () => {
    const rows = Array.from({ length: 3 }, (_, i) => ({ id: String(i), source: "enterprise" }));
    expect(pageCount(readAuditPage({ rows, total: 120 }).total)).toBe(5);
    expect(readAuditPage(rows).total).toBe(3);
    expect(readAuditPage({ data: rows }).total).toBe(3);
    expect(pageCount(0)).toBe(1);
    expect(pageCount(26)).toBe(2);
    expect(pageOffset(3)).toBe(50);
  });

  const now = new Date("2026-12-21T03:04:05.678Z");
  it.each([
    [null, "csv", "quorin-audit-logs-2026-12-21T03-04-05-678Z.csv"],
    ['attachment; filename="quorin-audit.csv"', "csv", "quorin-audit.csv"],
    ["attachment; filename=plain.json", "json", "plain.json"],
    ['attachment; filename="../../etc/passwd"', "csv", "passwd"],
    ['attachment; filename="C:\\\\temp\\\\x.csv"', "csv", "x.csv"],
    ['attachment; filename="../"', "json", "quorin-audit-logs-2026-12-21T03-04-05-678Z.json"],
  ])("names the export from %s", (header, format, want) => expect(exportFileName(header, format, now)).toBe(want));
});

describe("notification switches", () => {
  const event = { eventType: "e", title: "E", domain: "system", defaultChannels: ["inapp" as const] };
  const ent = { eventType: "e", channel: "im" as const, isEnabled: true, scopeLevel: "enterprise" };
  const user = { eventType: "e", channel: "im" as const, isEnabled: false, scopeLevel: "user" };
  it.each([
    ["default channel", "inapp", [], undefined, true],
    ["not a default", "im", [], undefined, false],
    ["enterprise level decides", "im", [ent], undefined, true],
    ["user level overrides it", "im", [ent, user], undefined, false],
    ["a pending change wins", "im", [ent, user], true, true],
  ] as const)("%s", (_name, channel, prefs, pending, want) => {
    const map = new Map(pending === undefined ? [] : [[switchKey("e", channel), pending]]);
    expect(effectiveSwitch(event, channel, prefs, map)).toBe(want);
  });

  it.each([
    ["23:30", 1410],
    ["07:00", 420],
    ["7:00", 420],
    ["9:75", null],
    ["24:00", null],
    ["0930", null],
    ["", null],
  ])("reads %s as %s", (text, minutes) => expect(parseTime(text)).toBe(minutes));

  it("shows minutes as HH:MM", () => {
    expect(formatMinute(1410)).toBe("23:30");
    expect(formatMinute(5)).toBe("00:05");
    expect(formatMinute(null)).toBe("");
  });
});

describe("quiet hours saves", () => {
  const body = (startMinute: number | null, endMinute: number | null) => ({
    body: { scope: "user", startMinute, endMinute, digestEnabled: true },
  });
  it.each([
    ["23:30", "07:00", body(1410, 420)],
    ["", " ", body(null, null)],
    ["9:75", "07:00", { error: "invalidTime" }],
    ["23:30", "", { error: "bothOrNeither" }],
    ["", "7:00", { error: "bothOrNeither" }],
  ])("%s → %s", (start, end, want) => expect(quietHoursRequest(start, end, true)).toEqual(want));
});
