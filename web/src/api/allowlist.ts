// The scan destination allowlist: one fetcher set and one query key family for
// every page that shows or checks it (the integrations page edits it, the
// experience builder reads it), so a change on one refreshes the other.
import { queryOptions } from "@tanstack/react-query";
import { allowlist, type AllowlistEntry } from "@contract/integrations.ts";
import { deleteJson, getJson, path, postJson } from "./endpoint";
import { familyKeys } from "./query";

export type { AllowlistEntry };

/** GET /quorin/allowlist */
export const listAllowlist = (signal?: AbortSignal) => getJson("/quorin/allowlist", { signal, shape: allowlist });

/** POST /quorin/allowlist */
export const addAllowlistDomain = (domain: string) => postJson<unknown>("/quorin/allowlist", { domain });

/** DELETE /quorin/allowlist/{domain}: the answer's status is checked, so a refusal is an error. */
export const removeAllowlistDomain = (domain: string) => deleteJson<unknown>(path`/quorin/allowlist/${domain}`);

export const allowlistKeys = {
  ...familyKeys("allowlist"),
  list: () => ["allowlist", "list"] as const,
};

export const allowlistQueries = {
  list: () => queryOptions({ queryKey: allowlistKeys.list(), queryFn: ({ signal }) => listAllowlist(signal) }),
};
