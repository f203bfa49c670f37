// Pure logic of the access gate page: list inputs (split, checked, deduplicated),
// numbers that fall back to 1, verdict display and blocklist ranges.
import { countryCode, formatIpv4, isRange } from "@contract/routing/ip.ts";
import type { BlocklistEntry, GatePolicy, GateVerdict } from "../../api/accessControl";

export type ListKind = "asn" | "text" | "cidr" | "browser" | "country";

/** Splits typed text on commas and white space; keeps the valid new pieces once and names the refused ones. */
export function addToList<T extends string | number>(
  current: readonly T[],
  text: string,
  kind: ListKind,
): { next: T[]; refused: string[] } {
  const next = [...current];
  const refused: string[] = [];
  for (const piece of text
    .split(/[\s,，]+/)
    .map((t) => t.trim())
    .filter(Boolean)) {
    let value: string | number | undefined = piece;
    if (kind === "asn") {
      const n = Number(piece);
      value = Number.isInteger(n) && n > 0 ? n : undefined;
    } else if (kind === "country") value = countryCode(piece);
    else if (kind === "cidr") value = isRange(piece) ? piece : undefined;
    else if (kind === "browser") value = piece.toLowerCase();
    if (value === undefined) refused.push(piece);
    else if (!next.includes(value as T)) next.push(value as T);
  }
  return { next, refused };
}

/** A whole number of at least 1; anything else is 1. */
export function atLeastOne(text: string): number {
  const n = Number(text);
  return text.trim() !== "" && Number.isInteger(n) && n >= 1 ? n : 1;
}

export const BROWSERS = [
  "chrome",
  "safari",
  "firefox",
  "edge",
  "opera",
  "samsung",
  "wechat",
  "alipay",
  "qq",
  "uc",
  "baidu",
  "sogou",
];

export function suggestions(chosen: readonly string[]): string[] {
  return BROWSERS.filter((b) => !chosen.includes(b)).slice(0, 8);
}

export function verdictDisplay(v: GateVerdict): { label: string; color: "success" | "danger" | "warning" | "default" } {
  const kind = v.outcome.kind ?? "";
  if (kind === "allow") return { label: "放行", color: "success" };
  if (kind === "deny") return { label: "拒绝", color: "danger" };
  if (kind === "challenge") return { label: "挑战", color: "warning" };
  return { label: kind, color: "default" };
}

/** "命中 {rule}", or "兜底放行" only when the fallback really let the visitor through. */
export function verdictRule(v: GateVerdict): string | undefined {
  if (v.matchedRuleId) return `命中 ${v.matchedRuleId}`;
  return v.outcome.kind === "allow" ? "兜底放行" : undefined;
}

export const rangeText = (e: Pick<BlocklistEntry, "startIp" | "endIp">) =>
  `${formatIpv4(e.startIp)} – ${formatIpv4(e.endIp)}`;

export const rangeValid = (text: string) => isRange(text);

/** Every edit works on a copy of the policy. */
export function edit(policy: GatePolicy, change: (draft: GatePolicy) => void): GatePolicy {
  const draft = structuredClone(policy);
  change(draft);
  return draft;
}
