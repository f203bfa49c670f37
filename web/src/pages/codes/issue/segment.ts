// Segment rules of the issue form.
import type { ResolutionType, Segment, SegmentEdit } from "../../../api/segments";
import { formatCount } from "../../../kit/format";

const RESOLUTION_TYPES: readonly ResolutionType[] = ["item", "sku", "group", "url"];

export const PREFIX_ERROR = "需恰好 2 位字母/数字";

/** What the new-prefix field keeps of the typed text: upper case, two characters at most. */
export function normalizePrefixInput(raw: string): string {
  return Array.from(raw.toUpperCase()).slice(0, 2).join("");
}

export function isValidPrefix(value: string): boolean {
  return /^[A-Z0-9]{2}$/.test(value);
}

/** The field's error text: only for a non-empty value that is not two ASCII letters or digits. */
export function prefixError(value: string): string | undefined {
  return value !== "" && !isValidPrefix(value) ? PREFIX_ERROR : undefined;
}

export function selectableSegments(segments: Segment[]): Segment[] {
  return segments.filter((s) => s.status !== "archived");
}

export function segmentOptionText(s: Segment): { name: string; issued: string } {
  return { name: s.name || "未命名号段", issued: `已发 ${formatCount(s.issuedCount ?? 0)}` };
}

/**
 * Against the loaded segments: keep a still-selectable choice, else take the
 * first selectable segment; with none at all the form switches to
 * new-segment mode. A choice the list does not hold yet is kept: it is the
 * segment just created by an issue, and the list is being read again.
 */
export function settleSegmentChoice(segments: Segment[], selected: string): { selected: string; newMode: boolean } {
  if (selected !== "" && !segments.some((s) => s.prefix === selected)) return { selected, newMode: false };
  const open = selectableSegments(segments);
  const first = open[0];
  if (!first) return { selected: "", newMode: segments.length === 0 };
  if (open.some((s) => s.prefix === selected)) return { selected, newMode: false };
  return { selected: first.prefix, newMode: false };
}

/** A segment's default type when the issue form knows it (an unknown one is ignored). */
export function defaultCodeType(segment: Segment | undefined): ResolutionType | undefined {
  const t = segment?.defaultResolutionType;
  return RESOLUTION_TYPES.find((k) => k === t);
}

/** What the segment drawer edits of a segment. */
export interface SegmentDraft {
  name: string;
  note: string;
  /** "" for none. */
  type: ResolutionType | "";
}

export function draftOf(segment: Segment): SegmentDraft {
  return { name: segment.name ?? "", note: segment.note ?? "", type: defaultCodeType(segment) ?? "" };
}

/**
 * The edit a save sends. Choosing no default for a segment that showed one
 * clears it (null): left out, the platform would keep the old default while
 * the drawer reports it saved. Otherwise an empty choice is left out.
 */
export function segmentEditOf(segment: Segment, draft: SegmentDraft): SegmentEdit {
  const type = draft.type !== "" ? draft.type : defaultCodeType(segment) ? null : "";
  return { name: draft.name, note: draft.note, defaultResolutionType: type };
}
