// The gate templates (the same for every enterprise), the platform's baseline
// blocklist, and the demo enterprise's policy and own ranges.
import type { GatePolicy } from "../../../../contract/access-control.ts";

export const TEMPLATES: Record<"strict" | "relaxed", GatePolicy> = {
  strict: {
    enabled: true,
    template: "strict",
    denyAction: { mode: "block" },
    strategies: {
      ipValidation: {
        enabled: true,
        blockSuspiciousIps: true,
        blockHosting: true,
        blockedAsns: [16509, 14618],
        blockedAsOrgs: ["AMAZON"],
        blockedIpRanges: [],
        allowedIpRanges: [],
      },
      deviceValidation: {
        enabled: true,
        allowMobile: true,
        allowDesktop: false,
        blockChineseBrowser: false,
        blockedBrowsers: [],
        allowedBrowsers: [],
      },
      geoValidation: {
        enabled: true,
        checkTimezone: true,
        checkCountry: false,
        allowedCountries: [],
        blockedCountries: [],
      },
      visitLimits: { enabled: true, maxVisits: 5 },
      orderValidation: { enabled: true, checkRedeemed: true, checkRefunded: true, geoMatchLevel: "country" },
    },
  },
  relaxed: {
    enabled: true,
    template: "relaxed",
    denyAction: { mode: "block" },
    strategies: {
      ipValidation: {
        enabled: true,
        blockSuspiciousIps: true,
        blockHosting: false,
        blockedAsns: [],
        blockedAsOrgs: [],
        blockedIpRanges: [],
        allowedIpRanges: [],
      },
      deviceValidation: {
        enabled: false,
        allowMobile: true,
        allowDesktop: true,
        blockChineseBrowser: false,
        blockedBrowsers: [],
        allowedBrowsers: [],
      },
      geoValidation: {
        enabled: false,
        checkTimezone: false,
        checkCountry: false,
        allowedCountries: [],
        blockedCountries: [],
      },
      visitLimits: { enabled: false, maxVisits: 50 },
      orderValidation: { enabled: false, checkRedeemed: true, checkRefunded: true, geoMatchLevel: "none" },
    },
  },
};

/** Platform baseline ranges (every enterprise sees them; none may remove them). */
export const BASELINE: Array<[string, string]> = [
  ["185.220.100.0/22", "Tor 出口节点"],
  ["45.155.205.0/24", "已知刷码扫描器"],
  ["104.244.72.0/21", "公共代理/VPN"],
  ["193.32.162.0/24", "撞库僵尸网络"],
];

export const DEMO_OWN: Array<[string, string | undefined]> = [
  ["203.0.113.0/24", "黄牛团伙(2024-05 稽查)"],
  ["192.0.2.10", undefined],
];
