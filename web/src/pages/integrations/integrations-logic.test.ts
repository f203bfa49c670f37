import { describe, expect, it } from "vitest";
import { httpUrl, isLoopbackBase } from "../../kit";
import {
  allowlistSource,
  canSave,
  credentialChip,
  deleteBody,
  dnsRecords,
  groupRows,
  guideDomains,
  isPlaceholder,
  isRemovable,
  metadataLines,
  needsPolling,
  snippetLines,
  typedFields,
} from "./integrations-logic";

const input = { edge: "https://qr.quorin.example/", api: "https://api.brand.example/api/v1", token: "", pk: "" };

describe("embed snippets", () => {
  it.each([
    [
      "badge",
      {},
      ['<script src="https://qr.quorin.example/embed.js" async></script>', '<span data-quorin-token="<TOKEN>"></span>'],
    ],
    [
      "inline",
      { token: " AbC123 " },
      [
        '<script src="https://qr.quorin.example/embed.js" async></script>',
        '<span data-quorin-token="AbC123" data-quorin-mode="inline"></span>',
        '<!-- 主题:<span style="--quorin-bg:#eef;--quorin-fg:#225;--quorin-radius:8px"> 包裹即可 -->',
      ],
    ],
    [
      "full",
      { token: "T1" },
      [
        '<script src="https://qr.quorin.example/embed.js" async></script>',
        '<div data-quorin-token="T1" data-quorin-mode="full"></div>',
      ],
    ],
    [
      "platform-app",
      {},
      ["// 平台 App 无需手贴代码 —— 在「新增连接」选平台后一键安装,", "// 授权回调后自动注入体验块。"],
    ],
  ] as const)("%s with %j", (tier, typed, lines) => {
    expect(snippetLines(tier, { ...input, ...typed })).toEqual(lines);
  });

  it("headless names the SDK, the bases and the placeholders or the typed values", () => {
    const code = snippetLines("headless", input).join("\n");
    expect(code).toContain("import { createPelkorClient } from '@pelkor/embed-sdk';");
    expect(code).toContain("apiBase: 'https://api.brand.example/api/v1',");
    expect(code).toContain("edgeBase: 'https://qr.quorin.example',");
    expect(code).toContain("publishableKey: '<PUBLISHABLE_KEY>',");
    expect(code).toContain("const { verdict } = await pelkor.quorin.verify('<TOKEN>');");
    const typed = snippetLines("headless", { ...input, pk: "pk_live_x", token: "T9" }).join("\n");
    expect(typed).toContain("publishableKey: 'pk_live_x',");
    expect(typed).toContain("verify('T9')");
  });

  it("a typed value cannot break out of the attribute or the string", () => {
    expect(snippetLines("badge", { ...input, token: '"><script>alert(1)</script>' })[1]).toBe(
      '<span data-quorin-token="&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"></span>',
    );
    const line = snippetLines("headless", { ...input, token: "x');alert(1);//</script>" }).at(-1)!;
    expect(line).toBe("const { verdict } = await pelkor.quorin.verify('x\\');alert(1);//\\u003c/script>');");
  });

  it.each([
    ["http://127.0.0.1:4200/api/v1", true],
    ["http://localhost:4200/api/v1", true],
    ["https://api.brand.example/api/v1", false],
  ])("the API address %s is loopback: %s", (base, loopback) => {
    expect(isLoopbackBase(base)).toBe(loopback);
  });
});

describe("install address", () => {
  it.each([
    ["https://shop.myshopify.com/admin/oauth/authorize?x=1", "https://shop.myshopify.com/admin/oauth/authorize?x=1"],
    ["http://127.0.0.1/x", "http://127.0.0.1/x"],
    ["javascript:alert(1)", undefined],
    ["data:text/html,hi", undefined],
    ["/relative", undefined],
  ])("%s opens as %s", (url, opened) => {
    expect(httpUrl(url)).toBe(opened);
  });
});

describe("connections and allowlist", () => {
  it("marks a connected row without credentials as a placeholder", () => {
    expect(isPlaceholder({ status: "connected" })).toBe(true);
    expect(isPlaceholder({ status: "connected", credentialRef: "app:x" })).toBe(false);
    expect(isPlaceholder({ status: "disconnected" })).toBe(false);
  });

  it.each([
    ["manual", "手工", true],
    ["site", "独立站", false],
    ["platform_app", "平台应用", false],
    ["other", "手工", true],
  ])("source %s shows %s, removable %s", (source, label, removable) => {
    expect(allowlistSource(source).label).toBe(label);
    expect(isRemovable({ source })).toBe(removable);
  });
});

describe("credential cards", () => {
  const secretFields = [
    { name: "pixelCode", label: "Pixel Code", required: true },
    { name: "accessToken", label: "Access Token", isSecret: true, required: true },
  ];
  const plainFields = [{ name: "shopDomain", required: true }, { name: "apiVersion" }];

  it.each([
    [secretFields, {}, false],
    [secretFields, { pixelCode: "P" }, false],
    [secretFields, { accessToken: "  " }, false],
    [secretFields, { accessToken: "s" }, true],
    [plainFields, {}, false],
    [plainFields, { apiVersion: " " }, false],
    [plainFields, { apiVersion: "2024-07" }, true],
  ])("fields %j typed %j: can save %s", (fields, values, ok) => {
    expect(canSave(fields, values as Record<string, string>)).toBe(ok);
  });

  it("sends only the typed values", () => {
    expect(typedFields({ pixelCode: "", accessToken: "s", ldu: "true" })).toEqual({ accessToken: "s", ldu: "true" });
  });

  it("groups the known platforms in order and drops missing ones", () => {
    const row = (platform: string) => ({ platform, label: platform, configured: false, fields: [] });
    const groups = groupRows([row("veryfi"), row("google"), row("meta"), row("unknown")]);
    expect(groups.map((g) => [g.label, g.rows.map((r) => r.platform)])).toEqual([
      ["广告回灌", ["meta", "google"]],
      ["小票 OCR", ["veryfi"]],
    ]);
  });

  it("names platform scope, configured and unconfigured, and hides the scope marker", () => {
    expect(credentialChip({ configured: true, metadata: { _scope: "platform" } }).label).toBe("平台级");
    expect(credentialChip({ configured: true }).label).toBe("已配");
    expect(credentialChip({ configured: false }).label).toBe("未配");
    expect(metadataLines({ metadata: { _scope: "platform", clientId: "c1" } })).toEqual(["clientId: c1"]);
  });
});

describe("domains", () => {
  const d = (status: string, tlsStatus?: string) => ({ status, tlsStatus });

  it.each([
    [[d("active", "active")], false],
    [[d("active", "active"), d("pending", "pending")], true],
    [[d("active", "verifying")], true],
    [[d("verifying", "pending")], true],
    [[d("error", "error")], false],
    [[d("active", "error")], false],
    [[], false],
    [undefined, false],
  ])("%j polls: %s", (list, polls) => {
    expect(needsPolling(list)).toBe(polls);
  });

  it("lists the records to create and the domains that still need them", () => {
    const pending = { hostname: "go.brand.example", status: "pending", cnameTarget: "edge.x", verifyToken: "v=1" };
    expect(dnsRecords(pending)).toEqual([
      { type: "CNAME", host: "go.brand.example", value: "edge.x" },
      { type: "TXT", host: "_quorin-verify", value: "v=1" },
    ]);
    expect(guideDomains([pending, { ...pending, status: "active" }, { hostname: "x", status: "pending" }])).toEqual([
      pending,
    ]);
    expect(deleteBody({ hostname: "a.example", status: "active" })).toContain("该域名已生效");
    expect(deleteBody({ hostname: "a.example", status: "pending" })).toBe(
      "确认删除 a.example? 删除后需重新添加并重走 DNS 验证流程。",
    );
  });
});
