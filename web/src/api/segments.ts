// Code segments: two-character prefixes that group codes by product line.
import { queryOptions } from "@tanstack/react-query";
import {
  segment,
  segmentList,
  type ResolutionType,
  type Segment,
  type SegmentEdit,
  type SegmentStatus,
  type SegmentStatusEdit,
} from "@contract/segments.ts";
import { getJson, path, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type { ResolutionType, Segment, SegmentEdit, SegmentStatus, SegmentStatusEdit };

/** GET /quorin/codes/segments */
export const listSegments = (signal?: AbortSignal) => getJson("/quorin/codes/segments", { signal, shape: segmentList });

/**
 * PUT /quorin/codes/segments/{prefix} with the name, note and default type:
 * an empty type is left out (kept as it is), null clears it.
 */
export const updateSegment = (prefix: string, edit: SegmentEdit) =>
  putJson(
    path`/quorin/codes/segments/${prefix}`,
    {
      name: edit.name,
      note: edit.note,
      defaultResolutionType: edit.defaultResolutionType === "" ? undefined : edit.defaultResolutionType,
    },
    { shape: segment },
  );

/** PUT /quorin/codes/segments/{prefix} with `{ status }`: archive or restore. */
export const setSegmentStatus = (prefix: string, status: SegmentStatus) =>
  putJson(path`/quorin/codes/segments/${prefix}`, { status } satisfies SegmentStatusEdit, { shape: segment });

export const segmentKeys = {
  ...familyKeys("segments"),
  list: () => ["segments", "list"] as const,
};

export const segmentQueries = {
  list: () => queryOptions({ queryKey: segmentKeys.list(), queryFn: ({ signal }) => listSegments(signal) }),
};
