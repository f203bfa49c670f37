// Customer segments (audiences over the profiles) and profile tags, under
// /quorin/segments. Not the code segments of segments.ts (/quorin/codes/segments).
import { queryOptions } from "@tanstack/react-query";
import {
  audienceSegmentList,
  materializeResult,
  tagList,
  type AttrCondition,
  type AudienceSegment,
  type ConditionOp,
  type ConditionValue,
  type SegmentRules,
  type SegmentWrite,
  type TagRules,
} from "@contract/audience-segments.ts";
import { callJson, getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type { AttrCondition, AudienceSegment, ConditionOp, ConditionValue, SegmentRules, SegmentWrite, TagRules };

/** GET /quorin/segments */
export const listAudienceSegments = (signal?: AbortSignal) =>
  getJson("/quorin/segments", { signal, shape: audienceSegmentList });

/** POST /quorin/segments: rules only when not empty. */
export const createAudienceSegment = (body: SegmentWrite) =>
  postJson<unknown>("/quorin/segments", { name: body.name, rules: body.rules });

/** PUT /quorin/segments/{id} */
export const updateAudienceSegment = (id: string, body: SegmentWrite) =>
  putJson<unknown>(path`/quorin/segments/${id}`, { name: body.name, rules: body.rules ?? {} });

/** DELETE /quorin/segments/{id} */
export const deleteAudienceSegment = (id: string) => callJson<unknown>("DELETE", path`/quorin/segments/${id}`);

/** POST /quorin/segments/{id}/materialize */
export const materializeSegment = (id: string) =>
  postJson(path`/quorin/segments/${id}/materialize`, {}, { shape: materializeResult });

/** POST /quorin/segments/rfm/{profileId}/refresh */
export const refreshRfm = (profileId: string) => postJson<unknown>(path`/quorin/segments/rfm/${profileId}/refresh`);

/** GET /quorin/segments/tags/{profileId} */
export const listProfileTags = (profileId: string, signal?: AbortSignal) =>
  getJson(path`/quorin/segments/tags/${profileId}`, { signal, shape: tagList });

/** POST /quorin/segments/tags/add */
export const addProfileTag = (profileId: string, tag: string) =>
  postJson<unknown>("/quorin/segments/tags/add", { profileId, tag, source: "manual" });

/** DELETE /quorin/segments/tags/{profileId}/{tag} */
export const removeProfileTag = (profileId: string, tag: string) =>
  callJson<unknown>("DELETE", path`/quorin/segments/tags/${profileId}/${tag}`);

export const audienceSegmentKeys = {
  ...familyKeys("audience-segments"),
  list: () => ["audience-segments", "list"] as const,
  tags: (profileId: string) => ["audience-segments", "tags", profileId] as const,
};

export const audienceSegmentQueries = {
  list: () =>
    queryOptions({ queryKey: audienceSegmentKeys.list(), queryFn: ({ signal }) => listAudienceSegments(signal) }),
  tags: (profileId: string) =>
    queryOptions({
      queryKey: audienceSegmentKeys.tags(profileId),
      queryFn: ({ signal }) => listProfileTags(profileId, signal),
    }),
};
