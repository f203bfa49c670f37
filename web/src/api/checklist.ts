// The lists the dashboard's getting-started checklist counts. Only the parts
// the checklist reads are typed; the pages of these families have their own.
// The keys are those of the families' raw lists, so a write there (which
// invalidates its family) also refreshes the checklist.
import { queryOptions } from "@tanstack/react-query";
import { countedList, credentialSummaries, type CredentialSummary } from "@contract/checklist.ts";
import { getJson } from "./endpoint";
import { checklistPaths } from "./checklistPaths";

export type { CredentialSummary };

/** GET /quorin/experiences */
export const listExperienceSummaries = (signal?: AbortSignal) =>
  getJson(checklistPaths.experiences, { signal, shape: countedList });

/** GET /quorin/campaigns */
export const listCampaignSummaries = (signal?: AbortSignal) =>
  getJson(checklistPaths.campaigns, { signal, shape: countedList });

/** GET /quorin/credentials */
export const listCredentialSummaries = (signal?: AbortSignal) =>
  getJson(checklistPaths.credentials, { signal, shape: credentialSummaries });

export const checklistKeys = {
  experiences: () => ["experiences", "list"] as const,
  campaigns: () => ["campaigns", "list"] as const,
  credentials: () => ["credentials", "list"] as const,
};

export const checklistQueries = {
  experiences: () =>
    queryOptions({ queryKey: checklistKeys.experiences(), queryFn: ({ signal }) => listExperienceSummaries(signal) }),
  campaigns: () =>
    queryOptions({ queryKey: checklistKeys.campaigns(), queryFn: ({ signal }) => listCampaignSummaries(signal) }),
  credentials: () =>
    queryOptions({ queryKey: checklistKeys.credentials(), queryFn: ({ signal }) => listCredentialSummaries(signal) }),
};
