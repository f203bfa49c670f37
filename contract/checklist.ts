// The lists the dashboard's getting-started checklist counts (experiences,
// campaigns, credentials). Only what the checklist reads is typed and checked;
// the pages of these families describe their records in full.
import { any, bool, list, optional, record, str, type Shape } from "./shape.ts";

export interface CredentialSummary {
  platform?: string;
  provider?: string;
  configured?: boolean;
}

/** GET /quorin/experiences and GET /quorin/campaigns: the checklist reads the length. */
export const countedList: Shape<unknown[]> = list(any);

/** GET /quorin/credentials */
export const credentialSummaries: Shape<CredentialSummary[]> = list(
  record<CredentialSummary>({ platform: optional(str), provider: optional(str), configured: optional(bool) }),
);
