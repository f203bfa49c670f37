// Code segments (two-character prefixes that group codes by product line):
// the issue and library pages and the simulator.
import { list, num, optional, record, str, type Shape } from "./shape.ts";

export type ResolutionType = "item" | "sku" | "group" | "url";
export type SegmentStatus = "active" | "archived";

export interface Segment {
  prefix: string;
  name?: string;
  note?: string;
  /** A type the console does not know is ignored, never applied. */
  defaultResolutionType?: ResolutionType | (string & {});
  status: SegmentStatus | (string & {});
  issuedCount: number;
  createdAt?: number;
}

/** PUT /quorin/codes/segments/{prefix}: name, note and default type. */
export interface SegmentEdit {
  name: string;
  note: string;
  /** Empty: left out of the request (kept as it is); null: cleared. */
  defaultResolutionType?: ResolutionType | "" | null;
}

/** PUT /quorin/codes/segments/{prefix}: archive or restore. */
export interface SegmentStatusEdit {
  status: SegmentStatus;
}

export const segment: Shape<Segment> = record<Segment>({
  prefix: str,
  name: optional(str),
  note: optional(str),
  defaultResolutionType: optional(str),
  status: str,
  issuedCount: num,
});
export const segmentList = list(segment);
