// Segment rules of the issue form.
import type { Segment } from "../../../api/segments";
import { formatCount } from "../../../kit/format";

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
 * After segments load: keep a still-selectable choice, else take the first
 * selectable segment; with none at all the form switches to new-segment mode.
 */
export function settleSegmentChoice(segments: Segment[], selected: string): { selected: string; newMode: boolean } {
  const open = selectableSegments(segments);
  if (segments.length === 0 || open.length === 0) return { selected: "", newMode: segments.length === 0 };
  if (open.some((s) => s.prefix === selected)) return { selected, newMode: false };
  return { selected: open[0].prefix, newMode: false };
}
