// Suppression list (identifier-level opt-outs): the compliance page and the simulator.
import { list, num, optional, record, str, time, type Shape } from "./shape.ts";

export type IdentifierType = "email" | "phone" | "profile";

export interface SuppressionHistoryEntry {
  action: "suppressed" | "lifted";
  by: string;
  ts: number;
  reason?: string;
}

/** One entry as the platform answers it (history only on the single-entry read). */
export interface SuppressionEntry {
  id: string;
  identifierType: IdentifierType | string;
  identifierValue: string;
  scope?: string;
  reason?: string;
  ts: number | string;
  liftedAt?: number;
  history?: SuppressionHistoryEntry[];
}

/** POST /quorin/suppression/opt-out */
export interface OptOutRequest {
  email?: string;
  phone?: string;
  reason?: string;
  scope?: string;
}

export interface OptOutResult {
  suppressed: number;
  entries: SuppressionEntry[];
}

export const suppressionEntry: Shape<SuppressionEntry> = record<SuppressionEntry>({
  id: str,
  identifierType: str,
  identifierValue: str,
  ts: time,
  scope: optional(str),
  reason: optional(str),
});
export const suppressionList = list(suppressionEntry);
// The page reads the count; the entries are informative.
export const optOutResult: Shape<OptOutResult> = record<OptOutResult>({ suppressed: num });
