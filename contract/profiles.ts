// Unified consumer profiles (identities merged across scans, receipts and
// warranty registrations): the profiles page and the simulator.
import { bool, dict, list, num, optional, record, str, time, type Shape } from "./shape.ts";

export interface DataQuality {
  /** "error" when the checking service failed. */
  status?: string;
  qualityScore?: number;
  checks?: {
    email?: { deliverable?: boolean };
    phone?: { exists?: boolean };
    whatsapp?: { registered?: boolean };
  };
  invalidContact?: boolean;
  checkedAt?: number | string;
}

export interface ProfileAttrs {
  riskTags?: string[];
  dataQuality?: DataQuality;
  consent?: { ad_signals?: boolean };
  [key: string]: unknown;
}

export interface Profile {
  id: string;
  /** Strong identity keys (email, phone, ...); personal data, left out without the read grant. */
  keys: Record<string, string>;
  attrs: ProfileAttrs;
  firstSeen?: number | string;
  lastSeen?: number | string;
}

export type IntentKind = "wishlist" | "recently_viewed" | "saved_cart";

export interface Intent {
  kind: IntentKind | (string & {});
  value: string;
  ts?: number | string;
}

export interface MergeChild {
  id: string;
  keys: Record<string, string>;
}

export interface MergeLogEntry {
  id: string;
  reason: string;
  fromProfile: string;
  intoProfile: string;
  ts: number | string;
}

export interface MergeView {
  mergedIn: MergeChild[];
  log: MergeLogEntry[];
}

/** POST /quorin/profiles/{id}/intent */
export interface IntentAdd {
  kind: IntentKind;
  value: string;
}

const keys = dict(str);

export const profile: Shape<Profile> = record<Profile>({
  id: str,
  keys,
  attrs: record<ProfileAttrs>({
    riskTags: optional(list(str)),
    dataQuality: optional(
      record<DataQuality>({ status: optional(str), qualityScore: optional(num), invalidContact: optional(bool) }),
    ),
    consent: optional(record<{ ad_signals?: boolean }>({ ad_signals: optional(bool) })),
  }),
  firstSeen: optional(time),
  lastSeen: optional(time),
});
export const profileList = list(profile);
export const intentList: Shape<Intent[]> = list(record<Intent>({ kind: str, value: str }));
export const mergeView: Shape<MergeView> = record<MergeView>({
  mergedIn: list(record<MergeChild>({ id: str, keys })),
  log: list(record<MergeLogEntry>({ id: str, reason: str, fromProfile: str, intoProfile: str, ts: time })),
});
