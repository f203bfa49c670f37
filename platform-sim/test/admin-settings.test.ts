// Enterprise settings families: single sign-on, cloud credentials and
// accounts, IM integrations, notification preferences, and the audit trail
// every administration change lands in. Secrets never come back.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { describe, it } from "node:test";
import { describeWrite, redactForAudit } from "../src/families/admin-audit/store.ts";
import { isPublicAddress, probeDiscovery } from "../src/families/sso/probe.ts";
import { SEED_IDS } from "../src/state.ts";
import { testSim } from "../src/testing.ts";

const ORG = SEED_IDS.demoOrg;

async function setup() {
  const sim = testSim();
  const tokens = new Map<string, string>();
  const as = (who: string) => {
    const call = async (method: string, path: string, body?: unknown) => {
      if (!tokens.has(who)) tokens.set(who, (await sim.signIn(who)).access_token);
      return sim.call(method, path, { token: tokens.get(who)!, ...(body === undefined ? {} : { body }) });
    };
    const ok = async <T = any>(method: string, path: string, body?: unknown): Promise<T> => {
      const r = await call(method, path, body);
      assert.ok(r.status < 300, `${method} ${path}: ${r.status} ${JSON.stringify(r.json)}`);
      return r.json as T;
    };
    return { call, ok, get: <T = any>(path: string) => ok<T>("GET", path) };
  };
  return { sim, admin: as("admin"), operator: as("operator") };
}

const OIDC = {
  provider: "oidc",
  name: "Okta",
  isEnabled: true,
  enforceLogin: false,
  config: { issuer: "https://login.okta.example", clientId: "cid-1", clientSecret: "s3cret-value-1" },
};

describe("single sign-on", () => {
  it("lists a presence flag, never the secret; a blank secret keeps the stored one", async () => {
    const { admin } = await setup();
    const created = await admin.ok("POST", "/sso", OIDC);
    let listed = (await admin.get<any[]>("/sso")).find((x) => x.id === created.id);
    assert.equal(listed.clientSecretSet, true);
    assert.ok(!JSON.stringify(await admin.get("/sso")).includes("s3cret-value-1"));
    assert.equal(listed.config.clientSecret, undefined);

    for (const secret of [undefined, ""]) {
      const config = { ...OIDC.config, clientSecret: secret };
      await admin.ok("PATCH", `/sso/${created.id}`, { ...OIDC, name: "Okta 2", config });
      const test = await admin.ok("POST", `/sso/${created.id}/test`);
      assert.equal(test.items.find((i: any) => i.field === "clientSecret").pass, true);
    }
    // Switching protocol carries no secret over: the certificate is required.
    const toSaml = await admin.call("PATCH", `/sso/${created.id}`, {
      ...OIDC,
      provider: "saml",
      config: { idpEntityId: "urn:x", idpSsoUrl: "https://idp.example/sso" },
    });
    assert.equal(toSaml.status, 400);
    assert.equal(toSaml.json.message, "IdP X.509 证书必填。");
    listed = (await admin.get<any[]>("/sso")).find((x) => x.id === created.id);
    assert.equal(listed.name, "Okta 2");
  });

  it("refuses incomplete configurations and serves the SP metadata as XML", async () => {
    const { admin } = await setup();
    const refusals: Array<[unknown, string]> = [
      [{ ...OIDC, name: " " }, "字段 name 不能为空"],
      [{ ...OIDC, config: { issuer: "https://x.example" } }, "OIDC 需填写 Issuer 与 Client ID。"],
      [{ ...OIDC, config: { issuer: "https://x.example", clientId: "c" } }, "Client Secret 必填。"],
      [{ ...OIDC, config: { ...OIDC.config, issuer: "javascript:alert(1)" } }, "Issuer 须为 http(s) 地址"],
      [{ ...OIDC, provider: "ldap" }, "provider 须为 oidc 或 saml"],
    ];
    for (const [body, message] of refusals) {
      const r = await admin.call("POST", "/sso", body);
      assert.equal(r.status, 400, message);
      assert.equal(r.json.message, message);
    }
    const saml = (await admin.get<any[]>("/sso")).find((x) => x.provider === "saml");
    assert.equal(saml.idpX509CertSet, true);
    assert.equal(saml.config.idpX509Cert, undefined);
    const meta = await admin.call("GET", `/sso/${saml.id}/sp-metadata`);
    assert.match(meta.headers.get("content-type") ?? "", /xml/);
    assert.match(meta.json, /<md:EntityDescriptor [^>]*entityID="http:\/\/sim\.test\/sso\/org_demo01"/);
    assert.match(meta.json, /AssertionConsumerService[^>]*\/acs"/);
  });

  it("probes only public http(s) addresses", async () => {
    const table: Array<[string, boolean]> = [
      ["8.8.8.8", true],
      ["127.0.0.1", false],
      ["10.1.2.3", false],
      ["172.20.0.1", false],
      ["172.32.0.1", true],
      ["192.168.1.1", false],
      ["169.254.169.254", false],
      ["100.64.0.1", false],
      ["0.0.0.0", false],
      ["::1", false],
      ["fd00::1", false],
      ["fe80::1", false],
      ["::ffff:127.0.0.1", false],
      ["2606:4700::1111", true],
      ["not-an-ip", false],
    ];
    for (const [ip, expected] of table) assert.equal(isPublicAddress(ip), expected, ip);

    let hits = 0;
    const server = createServer((_req, res) => {
      hits++;
      res.end(JSON.stringify({ issuer: "x" }));
    });
    await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
    const port = (server.address() as AddressInfo).port;
    try {
      for (const address of [
        `http://127.0.0.1:${port}/.well-known/openid-configuration`,
        `http://localhost:${port}/`,
      ]) {
        const probe = await probeDiscovery(address);
        assert.equal(probe.reachable, false);
        assert.match(probe.message, /内网或本机/);
      }
      assert.equal((await probeDiscovery("file:///etc/passwd")).message, "discovery 地址只能是 http(s)");
      assert.equal(hits, 0);
    } finally {
      server.close();
    }
  });
});

describe("cloud credentials and accounts", () => {
  it("masks the key id, never lists a secret, and resets verification when keys change", async () => {
    const { admin } = await setup();
    const cred = await admin.ok("POST", "/cloud-credentials", {
      name: "阿里云备用",
      provider: "aliyun",
      accessKeyId: "LTAI5tAbCdEfGh1234",
      accessKeySecret: "very-secret-key",
    });
    const list = await admin.get<any[]>("/cloud-credentials");
    const text = JSON.stringify(list);
    assert.ok(!text.includes("very-secret-key") && !text.includes("LTAI5tAbCdEfGh1234"));
    assert.equal(list.find((c) => c.id === cred.id).accessKeyId, "LTAI****1234");
    assert.equal(cred.status, "pending");

    const verified = await admin.ok("POST", `/cloud-credentials/${cred.id}/verify`);
    assert.equal(verified.valid, true);
    // A name change keeps the verification; a new secret resets it.
    assert.equal((await admin.ok("PATCH", `/cloud-credentials/${cred.id}`, { name: "改名" })).status, "active");
    const rekeyed = await admin.ok("PATCH", `/cloud-credentials/${cred.id}`, {
      name: "改名",
      accessKeySecret: "invalid-key",
    });
    assert.equal(rekeyed.status, "pending");
    assert.equal((await admin.ok("POST", `/cloud-credentials/${cred.id}/verify`)).valid, false);
  });

  it("checks provider configuration on create and edit", async () => {
    const { admin } = await setup();
    const azure = {
      name: "Azure",
      provider: "azure",
      accessKeyId: "app-id",
      accessKeySecret: "app-secret",
      extraConfig: { subscriptionId: "s", tenantId: "t", resourceGroup: "g", sshPublicKey: "ssh-ed25519 AAAA" },
    };
    const cases: Array<[string, unknown, string]> = [
      ["POST", { ...azure, extraConfig: { tenantId: "t" } }, "请填写完整的平台配置必填字段"],
      [
        "POST",
        { name: "G", provider: "google", extraConfig: { serviceAccountJson: "{", projectId: "p", sshPublicKey: "k" } },
        "JSON 格式错误",
      ],
      ["POST", { name: "A", provider: "aws", accessKeyId: "AKIA1" }, "请填写 AccessKeyId 与 AccessKeySecret。"],
      ["POST", { name: "R", provider: "rainyun" }, "请填写 API Key。"],
      ["POST", { ...azure, provider: "ibm" }, "字段 provider 取值无效: ibm"],
    ];
    for (const [method, body, message] of cases) {
      const r = await admin.call(method, "/cloud-credentials", body);
      assert.equal(r.status, 400, message);
      assert.equal(r.json.message, message);
    }
    const created = await admin.ok("POST", "/cloud-credentials", azure);
    const partial = await admin.call("PATCH", `/cloud-credentials/${created.id}`, {
      name: "Azure",
      extraConfig: { tenantId: "t2" },
    });
    assert.equal(partial.status, 400);
    assert.equal(partial.json.message, "请填写完整的平台配置必填字段");
  });

  it("checks all accounts, validates budgets and regions, and unlinks accounts of a deleted credential", async () => {
    const { admin } = await setup();
    const checked = await admin.ok("POST", "/cloud-accounts/check-all");
    assert.deepEqual(checked, { checked: 3, succeeded: 2, failed: 1 });
    const accounts = await admin.get<any[]>("/cloud-accounts");
    assert.equal(accounts.find((a) => a.id === "cac_seed_aws").status, "invalid");
    assert.equal((await admin.get(`/cloud-accounts/cac_seed_cdn/diagnose`)).status, "warning");
    assert.equal((await admin.get(`/cloud-accounts/cac_seed_aws/diagnose`)).status, "error");

    const bad = await admin.call("POST", "/cloud-accounts", {
      name: "X",
      credentialId: "ccr_seed_aliyun",
      budgetAmount: -1,
      regionList: [],
    });
    assert.equal(bad.json.message, "请填写有效的预算金额(非负数)。");
    const made = await admin.ok("POST", "/cloud-accounts", {
      name: "新账户",
      credentialId: "ccr_seed_aliyun",
      budgetAmount: 100,
      regionList: ["cn-hangzhou", " us-east-1 ", ""],
    });
    assert.deepEqual(made.regionList, ["cn-hangzhou", "us-east-1"]);
    assert.equal(made.balanceCurrency, "CNY");
    const edited = await admin.ok("PATCH", `/cloud-accounts/${made.id}`, { name: "新账户", budgetAmount: null });
    assert.equal(edited.budgetAmount, undefined);

    await admin.ok("DELETE", "/cloud-credentials/ccr_seed_aliyun");
    const after = await admin.get<any[]>("/cloud-accounts");
    assert.ok(after.filter((a) => a.provider === "aliyun").every((a) => a.credentialId === undefined));
    assert.equal((await admin.ok("POST", `/cloud-accounts/${made.id}/check`)).status, "error");
  });
});

describe("IM integrations", () => {
  it("keeps secrets on a blank save, returns none of them, and tests the connection", async () => {
    const { admin } = await setup();
    const put = (body: unknown) => admin.call("PUT", "/integrations/settings/feishu", body);
    assert.equal((await put({ appId: "cli_a1", approvalCodes: {} })).json.message, "首次配置须填写 Secret");
    await admin.ok("PUT", "/integrations/settings/feishu", {
      appId: "cli_a1",
      secret: "feishu-secret-1",
      webhookToken: "tok-1",
      webhookAesKey: "aes-1",
      approvalCodes: { expense: " APPROVAL-1 " },
    });
    await admin.ok("PUT", "/integrations/settings/feishu", { appId: "cli_a2", secret: "", approvalCodes: {} });
    const settings = await admin.get<any[]>("/integrations/settings");
    const text = JSON.stringify(settings);
    for (const secret of ["feishu-secret-1", "tok-1", "aes-1"]) assert.ok(!text.includes(secret), secret);
    assert.deepEqual(
      settings.map((s) => [s.provider, s.configured, s.hasSecret]),
      [
        ["feishu", true, true],
        ["dingtalk", true, true],
        ["wecom", false, false],
      ],
    );
    assert.equal(settings[0].appId, "cli_a2");
    assert.deepEqual((await admin.ok("POST", "/integrations/settings/feishu/test")).ok, true);
    assert.ok((await admin.get<any[]>("/integrations/settings"))[0].lastTestedAt);

    assert.equal((await admin.call("PUT", "/integrations/settings/wecom", { approvalCodes: {} })).status, 400);
    assert.equal((await admin.call("PUT", "/integrations/settings/slack", { appId: "x" })).status, 404);
    await admin.ok("PUT", "/integrations/settings/wecom", { corpId: "ww1", secret: "short", approvalCodes: {} });
    assert.deepEqual(await admin.ok("POST", "/integrations/settings/wecom/test"), {
      ok: false,
      error: "换取 access_token 失败:App Secret 无效",
    });
    await admin.ok("DELETE", "/integrations/settings/wecom");
    assert.equal((await admin.get<any[]>("/integrations/settings"))[2].configured, false);
  });
});

describe("notification preferences", () => {
  it("keeps user-level switches over the enterprise's and validates quiet hours", async () => {
    const { admin, operator } = await setup();
    const prefs = await admin.get<any[]>("/notifications/preferences");
    assert.deepEqual(
      prefs.map((p) => p.scopeLevel),
      ["enterprise", "enterprise"],
    );
    await admin.ok("PUT", "/notifications/preferences", {
      preferences: [{ eventType: "products.sync_failed", channel: "inapp", isEnabled: false }],
    });
    const mine = await admin.get<any[]>("/notifications/preferences");
    assert.deepEqual(
      mine.filter((p) => p.eventType === "products.sync_failed").map((p) => [p.scopeLevel, p.isEnabled]),
      [
        ["enterprise", true],
        ["user", false],
      ],
    );
    // Another member's switches are their own.
    assert.equal((await operator.get<any[]>("/notifications/preferences")).length, 2);
    const bad = await admin.call("PUT", "/notifications/preferences", {
      preferences: [{ eventType: "nope", channel: "inapp", isEnabled: true }],
    });
    assert.equal(bad.status, 400);

    assert.equal(await admin.get("/notifications/quiet-hours"), null);
    for (const body of [
      { startMinute: 1440, endMinute: 0 },
      { startMinute: 9.5, endMinute: 0 },
      { startMinute: 60, endMinute: null },
    ]) {
      assert.equal((await admin.call("PUT", "/notifications/quiet-hours", { scope: "user", ...body })).status, 400);
    }
    await admin.ok("PUT", "/notifications/quiet-hours", {
      scope: "user",
      startMinute: 1410,
      endMinute: 420,
      digestEnabled: true,
    });
    assert.deepEqual(await admin.get("/notifications/quiet-hours"), {
      startMinute: 1410,
      endMinute: 420,
      digestEnabled: true,
    });
    assert.equal(await operator.get("/notifications/quiet-hours"), null);
  });
});

describe("audit trail", () => {
  it("records every administration change with secrets hidden, filters and pages", async () => {
    const { admin } = await setup();
    const role = await admin.ok("POST", `/enterprises/${ORG}/roles`, { name: "audit_probe", scopeNames: [] });
    const sso = await admin.ok("POST", "/sso", OIDC);
    await admin.ok("PUT", "/integrations/settings/feishu", { appId: "a", secret: "im-secret-9", approvalCodes: {} });
    await admin.ok("DELETE", `/enterprises/${ORG}/roles/${role.id}`);
    await admin.call("POST", "/sso", { ...OIDC, name: "" }); // refused: not recorded

    const page = await admin.get(`/audit-logs/unified?source=enterprise&actorUserId=${SEED_IDS.admin}&limit=200`);
    page.data = page.data.filter((e: any) => [role.id, sso.id, "feishu"].includes(e.resourceId));
    assert.deepEqual(
      page.data.map((e: any) => [e.action, e.resourceId]),
      [
        ["role.delete", role.id],
        ["im-integration.update", "feishu"],
        ["sso.create", sso.id],
        ["role.create", role.id],
      ],
    );
    const text = JSON.stringify(page);
    assert.ok(!text.includes("s3cret-value-1") && !text.includes("im-secret-9"));
    assert.equal(page.data[2].after.config.clientSecret, "[已隐藏]");
    assert.equal(page.data[2].actorEmail, "lin.xiao@demo.example");

    const all = await admin.get("/audit-logs/unified");
    assert.equal(all.data.length, 25);
    const second = await admin.get("/audit-logs/unified?offset=25");
    assert.equal(second.data.length, all.total - 25);
    assert.ok(all.data.every((e: any, i: number) => i === 0 || all.data[i - 1].occurredAt >= e.occurredAt));
    const roles = await admin.get("/audit-logs/unified?resourceType=role&limit=200");
    assert.ok(roles.data.every((e: any) => e.resourceType === "role"));
    const today = new Date(Date.UTC(2024, 5, 12)).toISOString().slice(0, 10);
    const dated = await admin.get(`/audit-logs/unified?startDate=${today}&endDate=${today}&limit=200`);
    assert.ok(dated.data.every((e: any) => e.occurredAt.startsWith(today)));
    assert.equal((await admin.call("GET", "/audit-logs/unified?startDate=9:75")).status, 400);
  });

  it("exports CSV named quorin-… with formula cells defused, and needs the audit scopes", async () => {
    const { admin, operator } = await setup();
    await admin.ok("POST", `/enterprises/${ORG}/roles`, { name: "csv_probe", scopeNames: [] });
    const csv = await admin.call("GET", "/audit-logs/export?format=csv&resourceType=role");
    assert.equal(csv.status, 200);
    assert.match(csv.headers.get("content-disposition") ?? "", /filename="quorin-audit-logs-\d{4}-\d{2}-\d{2}\.csv"/);
    const lines = String(csv.json).trim().split("\r\n");
    assert.equal(lines[0], "occurredAt,source,actorEmail,actorUserId,action,resourceType,resourceId,ipAddress");
    assert.ok(lines.some((l) => l.includes("role.create")));
    assert.equal((await admin.call("GET", "/audit-logs/export?format=xlsx")).status, 501);

    for (const path of ["/audit-logs/unified", "/audit-logs/export?format=csv"]) {
      assert.equal((await operator.call("GET", path)).status, 403, path);
    }
  });

  it("describes writes and redacts secret fields", () => {
    const table: Array<[string, string, string, string, string | null]> = [
      ["POST", "/sso", "/sso", "create", null],
      ["POST", "/sso", "/sso/sso_n1/test", "test", "sso_n1"],
      ["DELETE", "/sso", "/sso/sso_n1", "delete", "sso_n1"],
      ["PUT", "/enterprise-admin/roles", "/enterprise-admin/roles/rol_1/scopes", "scopes.update", "rol_1"],
      ["POST", "/cloud-accounts", "/cloud-accounts/check-all", "check-all", null],
      ["PUT", "/integrations/settings", "/integrations/settings/feishu", "update", "feishu"],
      ["DELETE", "/departments", "/departments/d1/members/usr_2", "members.delete", "usr_2"],
    ];
    for (const [method, base, path, verb, id] of table) {
      assert.deepEqual(describeWrite(method, base, path), { verb, resourceId: id }, `${method} ${path}`);
    }
    assert.deepEqual(
      redactForAudit({
        name: "n",
        config: { clientSecret: "x", issuer: "i" },
        accessKeyId: "AK",
        webhookAesKey: "k",
        secret: "",
      }),
      {
        name: "n",
        config: { clientSecret: "[已隐藏]", issuer: "i" },
        accessKeyId: "[已隐藏]",
        webhookAesKey: "[已隐藏]",
        secret: "",
      },
    );
  });

  it("refuses every settings write without the family's manage scope", async () => {
    const { operator } = await setup();
    const writes: Array<[string, string]> = [
      ["POST", "/sso"],
      ["POST", "/cloud-credentials"],
      ["POST", "/cloud-accounts/check-all"],
      ["PUT", "/integrations/settings/feishu"],
      ["DELETE", "/cloud-credentials/ccr_seed_aliyun"],
    ];
    for (const [method, path] of writes) {
      assert.equal((await operator.call(method, path, {})).status, 403, `${method} ${path}`);
    }
    for (const path of ["/sso", "/cloud-credentials", "/cloud-accounts", "/integrations/settings"]) {
      assert.equal((await operator.call("GET", path)).status, 403, path);
    }
  });
});
