// The access gate of each enterprise: its policy, the rule set the policy is
// published as, and its own blocklist ranges (beside the platform baseline).
// Saving the policy compiles it into an access_gate rule set and publishes it,
// so scans and the page's simulation are judged by the same core as routing.
import type { BlocklistEntry, GatePolicy, VisitorSignal } from "../../../../contract/access-control.ts";
import type { Outcome, Rule } from "../../../../contract/routing.ts";
import { evaluate, type Decision } from "../../../../contract/routing/evaluate.ts";
import { countryCode, parseIpv4, parseRange, type Ipv4Range } from "../../../../contract/routing/ip.ts";
import { destinationAllowed } from "../../../../contract/experience/index.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { fail } from "../../http.ts";
import { SEED_IDS } from "../../state.ts";
import { allowlistDomains } from "../integrations/store.ts";
import { liveRuleset, publish, routing, routingOf, type RulesetRecord } from "../routing/store.ts";
import { CHINESE_BROWSERS, deviceInfo, netInfo } from "./netdata.ts";
import { BASELINE, DEMO_OWN, TEMPLATES } from "./seed.ts";

export interface OrgGate {
  policy: GatePolicy;
  rulesetId?: string;
  blocklist: BlocklistEntry[];
}

const baseline: BlocklistEntry[] = BASELINE.map(([cidr, label], i) => {
  const r = parseRange(cidr)!;
  return { id: `bl_platform_${i + 1}`, startIp: r.start, endIp: r.end, label };
});

const disabled = (): GatePolicy => ({ ...structuredClone(TEMPLATES.relaxed), enabled: false, template: "custom" });

export const gate = enterpriseState<OrgGate>("access-control", {
  empty: () => ({ policy: disabled(), blocklist: [] }),
  seed: (s, ctx) => {
    const org: OrgGate = {
      policy: structuredClone(TEMPLATES.relaxed),
      blocklist: DEMO_OWN.map(([cidr, label]) => {
        const r = parseRange(cidr)!;
        return {
          id: s.prng.id("bl"),
          startIp: r.start,
          endIp: r.end,
          enterpriseId: SEED_IDS.demoOrg,
          ...(label ? { label } : {}),
        };
      }),
    };
    publishPolicy(ctx, SEED_IDS.demoOrg, org);
    return { orgs: { [SEED_IDS.demoOrg]: org } };
  },
  after: [routing],
});

export const gateOf = (ctx: SimContext, orgId: string) => gate.of(ctx, orgId);

/** The enterprise's ranges and the platform baseline, by start address. */
export function blocklistOf(org: OrgGate): BlocklistEntry[] {
  return [...org.blocklist, ...baseline].sort((a, b) => a.startIp - b.startIp || a.endIp - b.endIp);
}

// ---- the policy as rules ----------------------------------------------------

const rule = (id: string, desc: string, conditions: Rule["conditions"], outcome: Outcome): Rule => ({
  id,
  desc,
  match: "all",
  conditions,
  outcome,
});

export function compilePolicy(p: GatePolicy): { rules: Rule[]; default: Outcome } {
  const allow: Outcome = { kind: "allow" };
  if (!p.enabled) return { rules: [], default: allow };
  const deny = (reason: string): Outcome =>
    p.denyAction.mode === "cloak" && p.denyAction.cloakUrl
      ? { kind: "deny", reason, url: p.denyAction.cloakUrl }
      : { kind: "deny", reason };
  const rules: Rule[] = [];
  const {
    ipValidation: ip,
    deviceValidation: dev,
    geoValidation: geo,
    visitLimits: visits,
    orderValidation: order,
  } = p.strategies;
  if (ip.enabled) {
    if (ip.blockSuspiciousIps)
      rules.push(
        rule(
          "gate.ip.blocklist",
          "黑名单区间",
          [{ dim: "net.blocklisted", op: "eq", value: true }],
          deny("IP 命中黑名单"),
        ),
      );
    if (ip.blockHosting)
      rules.push(
        rule(
          "gate.ip.hosting",
          "数据中心/云厂商",
          [{ dim: "net.hosting", op: "eq", value: true }],
          deny("数据中心/云厂商网络"),
        ),
      );
    if (ip.blockedAsns.length)
      rules.push(
        rule(
          "gate.ip.asn",
          "ASN 黑名单",
          [{ dim: "net.asn", op: "in", value: ip.blockedAsns }],
          deny("网络归属号在黑名单"),
        ),
      );
    if (ip.blockedAsOrgs.length)
      rules.push(
        rule(
          "gate.ip.asorg",
          "组织名黑名单",
          [{ dim: "net.asOrg", op: "contains", value: ip.blockedAsOrgs }],
          deny("网络归属组织在黑名单"),
        ),
      );
    if (ip.blockedIpRanges.length)
      rules.push(
        rule(
          "gate.ip.cidr_block",
          "额外黑名单 CIDR",
          [{ dim: "ip", op: "cidr", value: ip.blockedIpRanges }],
          deny("IP 在黑名单 CIDR"),
        ),
      );
    if (ip.allowedIpRanges.length)
      rules.push(
        rule(
          "gate.ip.cidr_allow",
          "白名单 CIDR",
          [{ dim: "ip", op: "not_cidr", value: ip.allowedIpRanges }],
          deny("IP 不在白名单 CIDR"),
        ),
      );
  }
  if (dev.enabled) {
    if (!dev.allowMobile)
      rules.push(
        rule(
          "gate.device.mobile",
          "不允许移动设备",
          [{ dim: "device.type", op: "in", value: ["mobile", "tablet"] }],
          deny("不允许移动设备"),
        ),
      );
    if (!dev.allowDesktop)
      rules.push(
        rule(
          "gate.device.desktop",
          "不允许桌面设备",
          [{ dim: "device.type", op: "eq", value: "desktop" }],
          deny("不允许桌面设备"),
        ),
      );
    if (dev.blockChineseBrowser)
      rules.push(
        rule(
          "gate.device.cn_browser",
          "中文内置浏览器",
          [{ dim: "device.chineseBrowser", op: "eq", value: true }],
          deny("不支持该内置浏览器"),
        ),
      );
    if (dev.blockedBrowsers.length)
      rules.push(
        rule(
          "gate.device.browser_block",
          "浏览器黑名单",
          [{ dim: "device.browser", op: "in", value: dev.blockedBrowsers }],
          deny("浏览器在黑名单"),
        ),
      );
    if (dev.allowedBrowsers.length)
      rules.push(
        rule(
          "gate.device.browser_allow",
          "浏览器白名单",
          [{ dim: "device.browser", op: "not_in", value: dev.allowedBrowsers }],
          deny("浏览器不在白名单"),
        ),
      );
  }
  if (geo.enabled) {
    // A time-zone mismatch may be a traveller as well as a VPN: ask, do not refuse.
    if (geo.checkTimezone)
      rules.push(
        rule("gate.geo.timezone", "时区不匹配", [{ dim: "geo.tzMismatch", op: "eq", value: true }], {
          kind: "challenge",
          reason: "IP 时区与设备时区不一致,请完成验证",
        }),
      );
    if (geo.checkCountry && geo.allowedCountries.length)
      rules.push(
        rule(
          "gate.geo.country_allow",
          "允许国家",
          [{ dim: "geo.country", op: "not_in", value: geo.allowedCountries }],
          deny("所在国家/地区不在允许范围"),
        ),
      );
    if (geo.checkCountry && geo.blockedCountries.length)
      rules.push(
        rule(
          "gate.geo.country_block",
          "禁止国家",
          [{ dim: "geo.country", op: "in", value: geo.blockedCountries }],
          deny("所在国家/地区被禁止"),
        ),
      );
  }
  if (visits.enabled)
    rules.push(
      rule(
        "gate.visits.max",
        "访问次数上限",
        [{ dim: "visitor.visitCount", op: "gt", value: visits.maxVisits }],
        deny("该码访问次数已达上限"),
      ),
    );
  // Orders are judged at redemption, where the order's facts are known; a scan carries none.
  if (order.enabled) {
    if (order.checkRedeemed)
      rules.push(
        rule(
          "gate.order.redeemed",
          "订单已兑换",
          [{ dim: "order.redeemed", op: "eq", value: true }],
          deny("该订单已兑换"),
        ),
      );
    if (order.checkRefunded)
      rules.push(
        rule(
          "gate.order.refunded",
          "订单已退款",
          [{ dim: "order.refunded", op: "eq", value: true }],
          deny("该订单已退款"),
        ),
      );
  }
  return { rules, default: allow };
}

/** Compiles the policy and publishes it as the enterprise's access_gate rule set (made on first use). */
export function publishPolicy(ctx: SimContext, orgId: string, org: OrgGate): RulesetRecord {
  const sets = routingOf(ctx, orgId).rulesets;
  const compiled = compilePolicy(org.policy);
  let r = sets.find((x) => x.id === org.rulesetId && x.status !== "archived");
  const at = ctx.nowIso();
  if (!r) {
    r = {
      id: ctx.store.nextId("rs"),
      name: "准入门禁",
      purpose: "access_gate",
      rules: compiled.rules,
      defaultOutcome: compiled.default,
      status: "draft",
      version: 1,
      createdAt: at,
      updatedAt: at,
    };
    sets.push(r);
    org.rulesetId = r.id;
  } else {
    r.rules = compiled.rules;
    r.defaultOutcome = compiled.default;
    r.version += 1;
    r.updatedAt = at;
  }
  publish(ctx, r);
  return r;
}

// ---- judging a visitor -----------------------------------------------------

function inBlocklist(org: OrgGate, ip: number): boolean {
  return blocklistOf(org).some((e) => ip >= e.startIp && ip <= e.endIp);
}

/** The dimensions the core derives from a visitor signal. */
export function gateDims(org: OrgGate, signal: VisitorSignal): Record<string, unknown> {
  const dims: Record<string, unknown> = {};
  const ip = signal.ip?.trim();
  if (ip) dims.ip = ip;
  const n = ip ? parseIpv4(ip) : undefined;
  const net = netInfo(ip);
  if (net) Object.assign(dims, { "net.asn": net.asn, "net.asOrg": net.org, "net.hosting": net.hosting });
  if (n !== undefined) dims["net.blocklisted"] = inBlocklist(org, n);
  const country = signal.geo?.country?.trim().toUpperCase() || net?.country;
  const timezone = signal.geo?.timezone?.trim() || net?.timezone;
  if (country) dims["geo.country"] = country;
  if (timezone) dims["geo.timezone"] = timezone;
  const userTz = signal.userTimezone?.trim();
  if (userTz) dims["client.timezone"] = userTz;
  if (timezone && userTz) dims["geo.tzMismatch"] = timezone !== userTz;
  const dev = deviceInfo(signal.userAgent);
  if (dev) {
    Object.assign(dims, { "device.type": dev.type, "device.os": dev.os, "device.isWechat": dev.isWechat });
    if (dev.browser) {
      dims["device.browser"] = dev.browser;
      dims["device.chineseBrowser"] = CHINESE_BROWSERS.includes(dev.browser);
    }
  }
  if (typeof signal.visitCount === "number" && Number.isFinite(signal.visitCount))
    dims["visitor.visitCount"] = signal.visitCount;
  if (signal.order?.id?.trim()) dims["order.id"] = signal.order.id.trim();
  return dims;
}

export interface GateJudgement extends Decision {
  dims: Record<string, unknown>;
}

/** The published gate's verdict (no published gate: everyone passes). */
export function judgeGate(ctx: SimContext, orgId: string, signal: VisitorSignal): GateJudgement {
  const org = gateOf(ctx, orgId);
  const dims = gateDims(org, signal);
  const live = liveRuleset(ctx, orgId, "access_gate");
  if (!live?.published) return { outcome: { kind: "allow" }, dims };
  return { ...evaluate(live.published, dims), dims };
}

// ---- reading a policy --------------------------------------------------------

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function section(v: unknown, at: string): Record<string, unknown> {
  if (!isRecord(v)) fail(400, `${at} 必须是对象`);
  return v;
}
function flag(o: Record<string, unknown>, key: string, at: string): boolean {
  if (typeof o[key] !== "boolean") fail(400, `${at}.${key} 必须是布尔值`);
  return o[key] as boolean;
}
function texts(
  o: Record<string, unknown>,
  key: string,
  at: string,
  check?: (t: string) => string | undefined,
): string[] {
  const v = o[key] ?? [];
  if (!Array.isArray(v) || v.length > 500) fail(400, `${at}.${key} 必须是不超过 500 项的列表`);
  const out: string[] = [];
  for (const item of v) {
    if (typeof item !== "string" || !item.trim() || item.length > 200) fail(400, `${at}.${key} 含非法项`);
    const t = check ? check(item) : item.trim();
    if (t === undefined) fail(400, `${at}.${key} 含非法项:${item}`);
    if (!out.includes(t)) out.push(t);
  }
  return out;
}
const cidr = (t: string) => (parseRange(t) ? t.trim() : undefined);

/** A policy as the page sends it, every field checked; a cloak address must pass the destination allowlist. */
export function readPolicy(ctx: SimContext, orgId: string, body: Record<string, unknown>): GatePolicy {
  const template = body.template ?? "custom";
  if (template !== "strict" && template !== "relaxed" && template !== "custom")
    fail(400, `非法 template:${String(template)}`);
  const deny = section(body.denyAction, "denyAction");
  if (deny.mode !== "block" && deny.mode !== "cloak") fail(400, "denyAction.mode 必须是 block 或 cloak");
  const cloakUrl = typeof deny.cloakUrl === "string" && deny.cloakUrl.trim() ? deny.cloakUrl.trim() : undefined;
  if (deny.mode === "cloak") {
    if (!cloakUrl) fail(400, "斗篷跳转需填写跳转目标 URL");
    const allow = allowlistDomains(ctx, orgId);
    if (!destinationAllowed(cloakUrl, allow))
      fail(400, `跳转地址 ${cloakUrl} 不在企业目的地白名单内,请先在白名单中添加该域名`);
  }
  const s = section(body.strategies, "strategies");
  const ip = section(s.ipValidation, "ipValidation");
  const dev = section(s.deviceValidation, "deviceValidation");
  const geo = section(s.geoValidation, "geoValidation");
  const visits = section(s.visitLimits, "visitLimits");
  const order = section(s.orderValidation, "orderValidation");
  const asns = ip.blockedAsns ?? [];
  if (!Array.isArray(asns) || !asns.every((a) => Number.isInteger(a) && a > 0 && a <= 4294967295))
    fail(400, "ipValidation.blockedAsns 必须是正整数列表");
  const max = visits.maxVisits;
  if (!Number.isInteger(max) || (max as number) < 1) fail(400, "visitLimits.maxVisits 必须是不小于 1 的整数");
  const level = order.geoMatchLevel;
  if (level !== "none" && level !== "country" && level !== "state" && level !== "city")
    fail(400, "orderValidation.geoMatchLevel 取值无效");
  return {
    enabled: flag(body, "enabled", "policy"),
    template,
    denyAction: { mode: deny.mode, ...(cloakUrl ? { cloakUrl } : {}) },
    strategies: {
      ipValidation: {
        enabled: flag(ip, "enabled", "ipValidation"),
        blockSuspiciousIps: flag(ip, "blockSuspiciousIps", "ipValidation"),
        blockHosting: flag(ip, "blockHosting", "ipValidation"),
        blockedAsns: [...new Set(asns as number[])],
        blockedAsOrgs: texts(ip, "blockedAsOrgs", "ipValidation"),
        blockedIpRanges: texts(ip, "blockedIpRanges", "ipValidation", cidr),
        allowedIpRanges: texts(ip, "allowedIpRanges", "ipValidation", cidr),
      },
      deviceValidation: {
        enabled: flag(dev, "enabled", "deviceValidation"),
        allowMobile: flag(dev, "allowMobile", "deviceValidation"),
        allowDesktop: flag(dev, "allowDesktop", "deviceValidation"),
        blockChineseBrowser: flag(dev, "blockChineseBrowser", "deviceValidation"),
        blockedBrowsers: texts(dev, "blockedBrowsers", "deviceValidation", (t) => t.trim().toLowerCase()),
        allowedBrowsers: texts(dev, "allowedBrowsers", "deviceValidation", (t) => t.trim().toLowerCase()),
      },
      geoValidation: {
        enabled: flag(geo, "enabled", "geoValidation"),
        checkTimezone: flag(geo, "checkTimezone", "geoValidation"),
        checkCountry: flag(geo, "checkCountry", "geoValidation"),
        allowedCountries: texts(geo, "allowedCountries", "geoValidation", countryCode),
        blockedCountries: texts(geo, "blockedCountries", "geoValidation", countryCode),
      },
      visitLimits: { enabled: flag(visits, "enabled", "visitLimits"), maxVisits: max as number },
      orderValidation: {
        enabled: flag(order, "enabled", "orderValidation"),
        checkRedeemed: flag(order, "checkRedeemed", "orderValidation"),
        checkRefunded: flag(order, "checkRefunded", "orderValidation"),
        geoMatchLevel: level,
      },
    },
  };
}

/** A range as typed ("10.0.0.0/8" or "1.2.3.4"), or a 400. */
export function readRange(text: string): Ipv4Range {
  const r = parseRange(text);
  if (!r) fail(400, "IP 区间格式非法(支持 CIDR「10.0.0.0/8」或单 IP「1.2.3.4」)。");
  return r;
}
