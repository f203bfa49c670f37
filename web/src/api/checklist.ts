// The lists the dashboard's getting-started checklist counts. Only the parts
// the checklist reads are typed; the pages of these families have their own.
import { getJson } from "./endpoint";

export interface CredentialSummary {
  platform?: string;
  provider?: string;
  configured?: boolean;
}

/** GET /quorin/experiences */
export const listExperienceSummaries = (signal?: AbortSignal) => getJson<unknown[]>("/quorin/experiences", { signal });

/** GET /quorin/campaigns */
export const listCampaignSummaries = (signal?: AbortSignal) => getJson<unknown[]>("/quorin/campaigns", { signal });

/** GET /quorin/credentials */
export const listCredentialSummaries = (signal?: AbortSignal) =>
  getJson<CredentialSummary[]>("/quorin/credentials", { signal });
