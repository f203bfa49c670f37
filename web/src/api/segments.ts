// Code segments: two-character prefixes that group codes by product line.
import { queryOptions } from "@tanstack/react-query";
import { familyKeys } from "./query";
import { getJson, path, putJson } from "./endpoint";

export type ResolutionType = "item" | "sku" | "group" | "url";

export interface Segment {
  prefix: string;
  name?: string;
  note?: string;
  defaultResolutionType?: ResolutionType;
  status: "active" | "archived" | string;
  issuedCount: number;
}

export interface SegmentEdit {
  name: string;
  note: string;
  /** Empty: no default type (left out of the request). */
  defaultResolutionType?: ResolutionType | "";
}

/** GET /quorin/codes/segments */
export const listSegments = (signal?: AbortSignal) => getJson<Segment[]>("/quorin/codes/segments", { signal });

/** PUT /quorin/codes/segments/{prefix} with the name, note and default type. */
export const updateSegment = (prefix: string, edit: SegmentEdit) =>
  putJson<Segment>(path`/quorin/codes/segments/${prefix}`, {
    name: edit.name,
    note: edit.note,
    defaultResolutionType: edit.defaultResolutionType || undefined,
  });

/** PUT /quorin/codes/segments/{prefix} with `{ status }`: archive or restore. */
export const setSegmentStatus = (prefix: string, status: "archived" | "active") =>
  putJson<Segment>(path`/quorin/codes/segments/${prefix}`, { status });

export const segmentKeys = {
  ...familyKeys("segments"),
  list: () => ["segments", "list"] as const,
};

export const segmentQueries = {
  list: () => queryOptions({ queryKey: segmentKeys.list(), queryFn: ({ signal }) => listSegments(signal) }),
};
