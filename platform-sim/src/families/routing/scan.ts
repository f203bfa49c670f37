// What the scan edge decides for one consumer scan, before any landing page:
// the access gate first (a blocked visitor goes no further), then the live
// scan-routing set.
import type { VisitorSignal } from "../../../../contract/access-control.ts";
import type { Outcome } from "../../../../contract/routing.ts";
import { evaluate } from "../../../../contract/routing/evaluate.ts";
import type { SimContext } from "../../context.ts";
import { judgeGate } from "../access-control/store.ts";
import { codePlatform } from "../code-platform/store.ts";
import { liveRuleset } from "./store.ts";

export interface ScanVisit extends VisitorSignal {
  lang?: string;
  region?: string;
  segmentHint?: string;
}

export interface ScanDecision {
  gate: { outcome: Outcome; matchedRuleId: string | null; rulesetId: string | null };
  /** Absent when the gate stopped the visitor or no routing set is live. */
  routing?: { outcome: Outcome; matchedRuleId: string | null; rulesetId: string };
  dims: Record<string, unknown>;
}

function localTime(now: number, timezone: unknown): { hour: number; day: number } {
  const d = new Date(now);
  if (typeof timezone === "string")
    try {
      const parts = new Intl.DateTimeFormat("en-US", {
        timeZone: timezone,
        hour: "numeric",
        hourCycle: "h23",
        weekday: "short",
      }).formatToParts(d);
      const hour = Number(parts.find((p) => p.type === "hour")?.value);
      const day = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"].indexOf(
        parts.find((p) => p.type === "weekday")?.value ?? "",
      );
      if (Number.isFinite(hour) && day >= 0) return { hour, day };
    } catch {
      // an unknown zone: fall back to UTC
    }
  return { hour: d.getUTCHours(), day: d.getUTCDay() };
}

/** Judges a scan of `token` (a code of `orgId`) before it is recorded. */
export function judgeScan(ctx: SimContext, orgId: string, token: string, visit: ScanVisit): ScanDecision {
  const code = codePlatform.of(ctx, orgId).codes;
  const record = code.getCode(token);
  const previous = code.scans(token).length;
  const verdict = judgeGate(ctx, orgId, { ...visit, visitCount: previous + 1 });
  const gateSet = liveRuleset(ctx, orgId, "access_gate");
  const dims: Record<string, unknown> = { ...verdict.dims };
  const gateResult = {
    outcome: verdict.outcome,
    matchedRuleId: verdict.matchedRuleId ?? null,
    rulesetId: gateSet?.id ?? null,
  };
  if (verdict.outcome.kind !== "allow") return { gate: gateResult, dims };

  const lang = visit.lang?.split(/[-_]/)[0]?.toLowerCase();
  if (lang) dims.lang = lang;
  if (visit.region) dims["geo.region"] = visit.region;
  if (visit.segmentHint) dims["visitor.segmentHint"] = visit.segmentHint;
  const verdictDim = record.status === "void" ? "invalid" : record.status === "active" ? "already_active" : "genuine";
  dims["verify.verdict"] = verdictDim;
  dims["risk.tier"] =
    verdictDim === "invalid" || dims["net.hosting"] === true || dims["net.blocklisted"] === true
      ? "high"
      : dims["geo.tzMismatch"] === true
        ? "medium"
        : "low";
  dims["visitor.firstScan"] = previous === 0;
  const { hour, day } = localTime(ctx.now(), dims["geo.timezone"]);
  dims["time.hourOfDay"] = hour;
  dims["time.dayOfWeek"] = String(day);

  const live = liveRuleset(ctx, orgId, "scan_routing");
  if (!live?.published) return { gate: gateResult, dims };
  const d = evaluate(live.published, dims, record.token);
  return {
    gate: gateResult,
    routing: { outcome: d.outcome, matchedRuleId: d.matchedRuleId ?? null, rulesetId: live.id },
    dims,
  };
}
