// Unified consumer profiles.
import { queryOptions } from "@tanstack/react-query";
import {
  intentList,
  mergeView,
  profile,
  profileList,
  type DataQuality,
  type Intent,
  type IntentKind,
  type MergeChild,
  type MergeLogEntry,
  type MergeView,
  type Profile,
} from "@contract/profiles.ts";
import { getJson, path, postJson } from "./endpoint";
import { familyKeys } from "./query";

export type { DataQuality, Intent, IntentKind, MergeChild, MergeLogEntry, MergeView, Profile };

/** GET /quorin/profiles */
export const listProfiles = (signal?: AbortSignal) => getJson("/quorin/profiles", { signal, shape: profileList });

/** GET /quorin/profiles/{id} */
export const getProfile = (id: string, signal?: AbortSignal) =>
  getJson(path`/quorin/profiles/${id}`, { signal, shape: profile });

/** GET /quorin/profiles/{id}/intent */
export const listIntents = (id: string, signal?: AbortSignal) =>
  getJson(path`/quorin/profiles/${id}/intent`, { signal, shape: intentList });

/** POST /quorin/profiles/{id}/intent */
export const addIntent = (id: string, kind: IntentKind, value: string) =>
  postJson<unknown>(path`/quorin/profiles/${id}/intent`, { kind, value });

/** POST /quorin/profiles/{id}/verify-quality: the platform picks the region (none sent). */
export const verifyQuality = (id: string) => postJson<unknown>(path`/quorin/profiles/${id}/verify-quality`, {});

/** GET /quorin/profiles/{id}/merges */
export const getMerges = (id: string, signal?: AbortSignal) =>
  getJson(path`/quorin/profiles/${id}/merges`, { signal, shape: mergeView });

/** POST /quorin/profiles/{childId}/unmerge */
export const unmergeProfile = (childId: string) => postJson<unknown>(path`/quorin/profiles/${childId}/unmerge`);

export const profileKeys = {
  ...familyKeys("profiles"),
  list: () => ["profiles", "list"] as const,
  detail: (id: string) => ["profiles", "detail", id] as const,
  intents: (id: string) => ["profiles", "intents", id] as const,
  merges: (id: string) => ["profiles", "merges", id] as const,
};

export const profileQueries = {
  list: () => queryOptions({ queryKey: profileKeys.list(), queryFn: ({ signal }) => listProfiles(signal) }),
  detail: (id: string) =>
    queryOptions({ queryKey: profileKeys.detail(id), queryFn: ({ signal }) => getProfile(id, signal) }),
  intents: (id: string) =>
    queryOptions({ queryKey: profileKeys.intents(id), queryFn: ({ signal }) => listIntents(id, signal) }),
  merges: (id: string) =>
    queryOptions({ queryKey: profileKeys.merges(id), queryFn: ({ signal }) => getMerges(id, signal) }),
};
