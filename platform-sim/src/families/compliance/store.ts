// Suppression list of each enterprise: identifier-level opt-outs that
// conversion uploads and outreach must skip. A lifted entry is kept, marked
// lifted, so its history survives.
import type { IdentifierType, SuppressionEntry, SuppressionHistoryEntry } from "../../../../contract/suppression.ts";
import type { SimContext } from "../../context.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { seedSuppression } from "./seed.ts";

export type { IdentifierType } from "../../../../contract/suppression.ts";

/** An entry as stored: the wire entry with its history always kept. */
export interface SuppressionRecord extends SuppressionEntry {
  identifierType: IdentifierType;
  ts: number;
  history: SuppressionHistoryEntry[];
}

export const suppression = enterpriseState<SuppressionRecord[]>("suppression", {
  empty: () => [],
  seed: (s) => seedSuppression(s),
});

export function normalise(type: IdentifierType, value: string): string {
  const v = value.trim();
  if (type === "email") return v.toLowerCase();
  if (type === "phone") return v.replace(/[\s()-]/g, "");
  return v;
}

/** Whether an identifier is suppressed now (for families that upload or reach out). */
export function isSuppressed(ctx: SimContext, orgId: string, type: IdentifierType, value: string): boolean {
  const v = normalise(type, value);
  return suppression
    .of(ctx, orgId)
    .some((e) => e.liftedAt === undefined && e.identifierType === type && e.identifierValue === v);
}

/** The wire form: history only where the answer carries it. */
export function publicEntry(e: SuppressionRecord, withHistory = false): SuppressionEntry {
  const { history, liftedAt, ...rest } = e;
  return { ...rest, ...(liftedAt !== undefined ? { liftedAt } : {}), ...(withHistory ? { history } : {}) };
}
