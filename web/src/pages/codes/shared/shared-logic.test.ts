import { describe, expect, it } from "vitest";
import { scanDomainOptions } from "./domains";
import { deviceOf, placeOf } from "./format";
import { formatRate, formatTime, formatValue } from "../../../kit/format";
import { DEFAULT_SCAN_DOMAIN, landingLink, sampleToken, scanLink } from "./links";

describe("formatValue", () => {
  it.each([
    [undefined, "—"],
    [null, "—"],
    ["", "—"],
    [0, "0"],
    [false, "false"],
    ["abc", "abc"],
    [["a", 1, null], "a、1、—"],
    [{}, "—"],
    [{ a: 1, b: "x" }, "a:1 · b:x"],
    [{ a: { b: 1, c: { d: 2 } }, e: [1, 2] }, "a:(b:1,c:(d:2)) · e:1、2"],
    [{ a: {} }, "a:—"],
  ])("%j → %s", (value, text) => {
    expect(formatValue(value)).toBe(text);
  });
});

describe("place and device of a scan", () => {
  it.each([
    [{ cc: "CN", city: "杭州" }, "中国·杭州"],
    [{ country: "us", region: "CA" }, "美国·CA"],
    [{ country: "TW" }, "中国台湾"],
    [{ country: "XY", city: "x" }, "XY·x"],
    [{ country: "CHN" }, "CHN"],
    [{ country: "中国", countryName: "China", region: "浙江", province: "x", city: "杭州" }, "中国·浙江·杭州"],
    [{ country: " ", countryName: "China", state: "CA" }, "China·CA"],
    [{ lat: 1, lng: 2 }, "lat:1 · lng:2"],
    [undefined, "—"],
  ])("place %j → %s", (geo, text) => {
    expect(placeOf(geo)).toBe(text);
  });

  it.each([
    [{ os: "iOS 17", browser: "微信", model: "iPhone 15" }, "iOS 17 · 微信 · iPhone 15"],
    [{ platform: "Android", ua: "Mozilla/5.0", device: "Pixel" }, "Android · Mozilla/5.0 · Pixel"],
    [{ model: "X" }, "X"],
    [{ kind: "pos" }, "kind:pos"],
    [null, "—"],
  ])("device %j → %s", (device, text) => {
    expect(deviceOf(device)).toBe(text);
  });
});

describe("times and rates", () => {
  it("prints local zh-CN date and time on a 24-hour clock, accepting ms and ISO text", () => {
    const ms = new Date(2026, 2, 1, 15, 4, 5).getTime();
    expect(formatTime(ms)).toBe("2026/03/01 15:04:05");
    expect(formatTime(new Date(ms).toISOString())).toBe("2026/03/01 15:04:05");
    expect(formatTime(undefined)).toBe("—");
    expect(formatTime("not a date")).toBe("—");
  });

  it.each([
    [0.456, "46%"],
    [0, "0%"],
    [1, "100%"],
    [undefined, "—"],
  ])("rate %s → %s", (rate, text) => {
    expect(formatRate(rate)).toBe(text);
  });
});

describe("links", () => {
  it.each([
    ["A1", "A17K3QX9M2PA5T"],
    ["", "A17K3QX9M2PA5T"],
    [undefined, "A17K3QX9M2PA5T"],
    ["ZX", "ZX7K3QX9M2PA5T"],
    ["Q", "Q7K3QX9M2PA5TR"],
  ])("sample token for %j is a 14-character code", (prefix, token) => {
    expect(sampleToken(prefix)).toBe(token);
    expect(token).toHaveLength(14);
  });

  it("builds the scan link of a token", () => {
    expect(scanLink("qr.quorin.example", "A1B2C3")).toBe("https://qr.quorin.example/q/A1B2C3");
  });

  it.each([
    ["", `https://${DEFAULT_SCAN_DOMAIN}`],
    ["promo", `https://${DEFAULT_SCAN_DOMAIN}/promo`],
    ["/promo/spring", `https://${DEFAULT_SCAN_DOMAIN}/promo/spring`],
    ["/a?b=1#c", `https://${DEFAULT_SCAN_DOMAIN}/a?b=1#c`],
    ["@evil.example", `https://${DEFAULT_SCAN_DOMAIN}/@evil.example`],
    ["//evil.example/x", `https://${DEFAULT_SCAN_DOMAIN}//evil.example/x`],
    ["/\\evil.example", `https://${DEFAULT_SCAN_DOMAIN}/%5Cevil.example`],
    ["春季 活动", `https://${DEFAULT_SCAN_DOMAIN}/%E6%98%A5%E5%AD%A3%20%E6%B4%BB%E5%8A%A8`],
  ])("landing link for path %j keeps the chosen host", (path, url) => {
    const link = landingLink(DEFAULT_SCAN_DOMAIN, path);
    expect(link).toEqual({ ok: true, url });
    if (link.ok) expect(new URL(link.url).host).toBe(DEFAULT_SCAN_DOMAIN);
  });

  it.each(["evil.example/x", "a b", "user@host.example", "host.example:8080"])("refuses the domain %j", (domain) => {
    expect(landingLink(domain, "/x").ok).toBe(false);
  });
});

describe("scan domain options", () => {
  it("puts the default first, then active or verified brand domains once each", () => {
    const options = scanDomainOptions([
      { id: "1", hostname: "pending.example.com", status: "pending" },
      { id: "2", hostname: "b.example.com", status: "active" },
      { id: "3", hostname: "a.example.com", status: "error", verifiedAt: 1 },
      { id: "4", hostname: DEFAULT_SCAN_DOMAIN, status: "active" },
      { id: "5", hostname: "B.example.com", status: "active" },
    ]);
    expect(options.map((o) => o.label)).toEqual([
      `${DEFAULT_SCAN_DOMAIN} · 平台默认`,
      "b.example.com · 品牌域名",
      "a.example.com · 品牌域名",
    ]);
  });
});
