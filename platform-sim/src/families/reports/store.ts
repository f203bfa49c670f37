// The records of other domains the reports aggregate (profiles, campaigns,
// receipts, redemptions, ad conversions, registrations, segments), per
// enterprise, and the facts one report request reads: those
// records, the code platform's codes with every scan judged, and the
// inspection panel's alerts.
//
// When a family for one of these domains lands it should own its records and
// the reports family should read them from it instead.
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { auditPanel } from "../audit/store.ts";
import { codePlatform } from "../code-platform/store.ts";
import type { CodeStore } from "../codes/store.ts";
import { judgedScans, type AnomalyFact, type JudgedScan } from "./aggregate.ts";
import { seedReportDomains } from "./seed.ts";

export interface ProfileFact {
  id: string;
  createdAt: number;
  source: "scan" | "receipt" | "warranty";
}
export interface CampaignFact {
  id: string;
  name: string;
  status: "active" | "draft" | "ended";
  createdAt: number;
}
export interface StatusEvent {
  ts: number;
  status: string;
}
export interface ConversionFact {
  ts: number;
  /** "matched" or "unmatched": both were sent to the ad platform. */
  status: "matched" | "unmatched";
  platform: "meta" | "tiktok" | "google";
}

export interface ReportDomains {
  profiles: ProfileFact[];
  campaigns: CampaignFact[];
  receipts: StatusEvent[];
  redemptions: StatusEvent[];
  conversions: ConversionFact[];
  registrations: number[];
  segments: number[];
}

export const emptyDomains = (): ReportDomains => ({
  profiles: [],
  campaigns: [],
  receipts: [],
  redemptions: [],
  conversions: [],
  registrations: [],
  segments: [],
});

export const reportDomains = enterpriseState<ReportDomains>("report-domains", {
  empty: () => emptyDomains(),
  seed: (s, ctx) => seedReportDomains(s, ctx),
  // The seed adds scans to the code platform's seeded codes.
  after: [codePlatform],
});

export interface Facts {
  codes: CodeStore;
  scans: JudgedScan[];
  anomalies: AnomalyFact[];
  domains: ReportDomains;
}

// Judging every scan costs ~3 ms per 1,000; the answer is kept until a scan,
// a status change, a batch or an alert changes what it was computed from.
const factsCache = new WeakMap<CodeStore, { key: string; scans: JudgedScan[] }>();

function fingerprint(codes: CodeStore, anomalies: readonly AnomalyFact[]): string {
  let scans = 0;
  let scanned = 0;
  for (const c of codes.scannedCodes()) {
    scanned++;
    scans += c.scans.length;
  }
  let statuses = "";
  for (const b of codes.listBatches()) statuses += `${b.batchId}:${b.byStatus.void}:${b.byStatus.active};`;
  let alerts = "";
  for (const a of anomalies) alerts += `${a.token}@${a.ts}/${a.kind};`;
  return `${codes.codeCount}|${scanned}|${scans}|${statuses}|${alerts}`;
}

export function facts(ctx: SimContext, orgId: string): Facts {
  const { codes } = codePlatform.of(ctx, orgId);
  const anomalies = auditPanel.of(ctx, orgId).anomalies();
  const key = fingerprint(codes, anomalies);
  let cached = factsCache.get(codes);
  if (!cached || cached.key !== key) {
    cached = { key, scans: judgedScans(codes, anomalies) };
    factsCache.set(codes, cached);
  }
  return { codes, scans: cached.scans, anomalies, domains: reportDomains.of(ctx, orgId) };
}
