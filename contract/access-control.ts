// The access gate: its policy, the visitor signal it judges, the IP blocklist.
import type { Outcome } from "./routing/model.ts";
import { any, bool, dict, list, num, optional, record, str, type Shape } from "./shape.ts";

export interface GatePolicy {
  enabled: boolean;
  template: "strict" | "relaxed" | "custom" | string;
  denyAction: { mode: "block" | "cloak" | string; cloakUrl?: string };
  strategies: {
    ipValidation: {
      enabled: boolean;
      blockSuspiciousIps: boolean;
      blockHosting: boolean;
      blockedAsns: number[];
      blockedAsOrgs: string[];
      blockedIpRanges: string[];
      allowedIpRanges: string[];
    };
    deviceValidation: {
      enabled: boolean;
      allowMobile: boolean;
      allowDesktop: boolean;
      blockChineseBrowser: boolean;
      blockedBrowsers: string[];
      allowedBrowsers: string[];
    };
    geoValidation: {
      enabled: boolean;
      checkTimezone: boolean;
      checkCountry: boolean;
      allowedCountries: string[];
      blockedCountries: string[];
    };
    visitLimits: { enabled: boolean; maxVisits: number };
    orderValidation: {
      enabled: boolean;
      checkRedeemed: boolean;
      checkRefunded: boolean;
      geoMatchLevel: "none" | "country" | "state" | "city" | string;
    };
  };
}

/** GET /quorin/access-control/policy */
export interface PolicyAnswer {
  policy: GatePolicy;
  rulesetId?: string | null;
}

/** POST /quorin/access-control/simulate */
export interface VisitorSignal {
  ip?: string;
  geo?: { country?: string; timezone?: string };
  userTimezone?: string;
  visitCount?: number;
  order?: { id?: string };
  userAgent?: string;
}

export interface GateVerdict {
  outcome: Outcome;
  matchedRuleId?: string | null;
  dims: Record<string, unknown>;
}

export interface BlocklistEntry {
  id: string;
  startIp: number;
  endIp: number;
  label?: string;
  /** Present on the enterprise's own entries; the platform baseline has none. */
  enterpriseId?: string;
}

/** POST /quorin/access-control/blocklist */
export interface BlocklistAdd {
  start: string;
  label?: string;
}

const toggles = record<{ enabled: boolean }>({ enabled: bool });
export const gatePolicy: Shape<GatePolicy> = record<GatePolicy>({
  enabled: bool,
  template: str,
  denyAction: record<GatePolicy["denyAction"]>({ mode: str, cloakUrl: optional(str) }),
  strategies: record<GatePolicy["strategies"]>({
    ipValidation: toggles as Shape<GatePolicy["strategies"]["ipValidation"]>,
    deviceValidation: toggles as Shape<GatePolicy["strategies"]["deviceValidation"]>,
    geoValidation: toggles as Shape<GatePolicy["strategies"]["geoValidation"]>,
    visitLimits: record<GatePolicy["strategies"]["visitLimits"]>({ enabled: bool, maxVisits: num }),
    orderValidation: toggles as Shape<GatePolicy["strategies"]["orderValidation"]>,
  }),
});
export const policyAnswer: Shape<PolicyAnswer> = record<PolicyAnswer>({ policy: gatePolicy, rulesetId: optional(str) });
export const templates: Shape<Record<string, GatePolicy>> = dict(gatePolicy);
export const gateVerdict: Shape<GateVerdict> = record<GateVerdict>({
  outcome: record<Outcome>({ kind: optional(str) }),
  matchedRuleId: optional(str),
  dims: dict(any),
});
export const blocklistEntry: Shape<BlocklistEntry> = record<BlocklistEntry>({
  id: str,
  startIp: num,
  endIp: num,
  label: optional(str),
  enterpriseId: optional(str),
});
export const blocklist = list(blocklistEntry);
export const blocklistStats: Shape<{ count: number }> = record<{ count: number }>({ count: num });
