// What the scan edge knows about a network address without asking anyone: a
// small built-in table of networks (owner AS, whether it is a data centre,
// country and time zone), and the browser family from the user agent.
import { parseIpv4, parseRange, type Ipv4Range } from "../../../../contract/routing/ip.ts";

export interface NetInfo {
  asn: number;
  org: string;
  hosting: boolean;
  country: string;
  timezone: string;
}

const NETWORKS: Array<[string, NetInfo]> = [
  ["3.0.0.0/9", { asn: 16509, org: "AMAZON-02", hosting: true, country: "US", timezone: "America/New_York" }],
  ["18.32.0.0/11", { asn: 16509, org: "AMAZON-02", hosting: true, country: "US", timezone: "America/New_York" }],
  ["52.94.0.0/16", { asn: 14618, org: "AMAZON-AES", hosting: true, country: "US", timezone: "America/New_York" }],
  [
    "34.64.0.0/10",
    { asn: 396982, org: "GOOGLE-CLOUD-PLATFORM", hosting: true, country: "US", timezone: "America/Chicago" },
  ],
  [
    "20.0.0.0/11",
    { asn: 8075, org: "MICROSOFT-CORP-MSN-AS-BLOCK", hosting: true, country: "US", timezone: "America/Chicago" },
  ],
  [
    "104.131.0.0/16",
    { asn: 14061, org: "DIGITALOCEAN-ASN", hosting: true, country: "US", timezone: "America/New_York" },
  ],
  ["47.74.0.0/15", { asn: 45102, org: "ALIBABA-CN-NET", hosting: true, country: "JP", timezone: "Asia/Tokyo" }],
  ["73.0.0.0/8", { asn: 7922, org: "COMCAST-7922", hosting: false, country: "US", timezone: "America/Los_Angeles" }],
  [
    "99.224.0.0/11",
    { asn: 812, org: "ROGERS-COMMUNICATIONS", hosting: false, country: "CA", timezone: "America/Toronto" },
  ],
  ["81.2.64.0/18", { asn: 20712, org: "ANDREWS-ARNOLD", hosting: false, country: "GB", timezone: "Europe/London" }],
  ["84.128.0.0/10", { asn: 3320, org: "DTAG", hosting: false, country: "DE", timezone: "Europe/Berlin" }],
  ["126.0.0.0/8", { asn: 17676, org: "SOFTBANK", hosting: false, country: "JP", timezone: "Asia/Tokyo" }],
  ["1.120.0.0/13", { asn: 1221, org: "TELSTRA", hosting: false, country: "AU", timezone: "Australia/Sydney" }],
  ["116.224.0.0/12", { asn: 4812, org: "CHINANET-SH", hosting: false, country: "CN", timezone: "Asia/Shanghai" }],
  ["189.128.0.0/10", { asn: 8151, org: "UNINET", hosting: false, country: "MX", timezone: "America/Mexico_City" }],
];

const TABLE: Array<[Ipv4Range, NetInfo]> = NETWORKS.map(([cidr, info]) => [parseRange(cidr)!, info]);

export function netInfo(ip: string | undefined): NetInfo | undefined {
  const n = ip ? parseIpv4(ip) : undefined;
  if (n === undefined) return undefined;
  return TABLE.find(([r]) => n >= r.start && n <= r.end)?.[1];
}

export const CHINESE_BROWSERS = ["wechat", "alipay", "qq", "uc", "baidu", "sogou"];

const BROWSERS: Array<[RegExp, string]> = [
  [/MicroMessenger/i, "wechat"],
  [/AlipayClient/i, "alipay"],
  [/MQQBrowser|QQBrowser/i, "qq"],
  [/UCBrowser|UCWEB/i, "uc"],
  [/baiduboxapp|BIDUBrowser/i, "baidu"],
  [/SogouMobileBrowser|MetaSr/i, "sogou"],
  [/SamsungBrowser/i, "samsung"],
  [/OPR\/|Opera/i, "opera"],
  [/Edg\//i, "edge"],
  [/Firefox\/|FxiOS/i, "firefox"],
  [/Chrome\/|CriOS/i, "chrome"],
  [/Safari\//i, "safari"],
];

export interface DeviceInfo {
  type: "mobile" | "desktop" | "tablet";
  os: "ios" | "android" | "windows" | "macos" | "other";
  browser?: string;
  isWechat: boolean;
}

export function deviceInfo(ua: string | undefined): DeviceInfo | undefined {
  if (!ua || !ua.trim()) return undefined;
  const os = /iPhone|iPad|iPod/i.test(ua)
    ? "ios"
    : /Android/i.test(ua)
      ? "android"
      : /Windows/i.test(ua)
        ? "windows"
        : /Mac OS X|Macintosh/i.test(ua)
          ? "macos"
          : "other";
  const type =
    /iPad|Tablet/i.test(ua) || (/Android/i.test(ua) && !/Mobile/i.test(ua))
      ? "tablet"
      : /Mobi|iPhone|Android/i.test(ua)
        ? "mobile"
        : "desktop";
  const browser = BROWSERS.find(([re]) => re.test(ua))?.[1];
  return { type, os, ...(browser ? { browser } : {}), isWechat: /MicroMessenger/i.test(ua) };
}
