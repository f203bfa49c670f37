// The issue form's state, what it sends and when it may be sent.
import {
  BATCH_LABEL_MAX_CHARS,
  BATCH_NOTE_MAX_CHARS,
  BATCH_REF_MAX_CHARS,
  SEGMENT_NAME_MAX_CHARS,
} from "@contract/limits.ts";
import type { IssueRequest } from "../../../api/batches";
import { CODE_TYPES, type CodeType } from "../shared/codeTypes";
import type { Segment } from "../../../api/segments";
import { isValidPrefix, settleSegmentChoice } from "./segment";

export const DEFAULT_COUNT = 100;
export const MIN_COUNT = 1;
export const MAX_COUNT = 1_000_000;
export const COUNT_ERROR = "数量需为 1 到 1,000,000 之间的整数";

export interface IssueFormState {
  type: CodeType;
  ref: string;
  link: string;
  count: string;
  label: string;
  note: string;
  selectedPrefix: string;
  newMode: boolean;
  newPrefix: string;
  newName: string;
}

export const INITIAL_FORM: IssueFormState = {
  type: "item",
  ref: "",
  link: "",
  count: String(DEFAULT_COUNT),
  label: "",
  note: "",
  selectedPrefix: "",
  newMode: false,
  newPrefix: "",
  newName: "",
};

export const PRESETS: { label: string; type: CodeType }[] = [
  { label: "防伪验真", type: "item" },
  { label: "溯源", type: "item" },
  { label: "导购分佣", type: "sku" },
  { label: "售后质保", type: "item" },
];

/**
 * The form with its segment choice settled against the segments (as it is
 * while they are still loading): the page shows and sends this form.
 */
export function settledForm(form: IssueFormState, segments: Segment[] | undefined): IssueFormState {
  if (!segments) return form;
  const { selected, newMode } = settleSegmentChoice(segments, form.selectedPrefix);
  if (selected === form.selectedPrefix && (form.newMode || !newMode)) return form;
  return { ...form, selectedPrefix: selected, newMode: form.newMode || newMode };
}

/** After issuing under a new segment: leave new-segment mode on it. */
export function afterNewSegment(form: IssueFormState, prefix: string): IssueFormState {
  return { ...form, newMode: false, newPrefix: "", newName: "", selectedPrefix: prefix };
}

/**
 * The form once a batch is out: the name and note belonged to that batch and
 * are cleared (unless changed meanwhile); what the next batch likely shares
 * (use, reference, segment, count) stays.
 */
export function afterIssue(form: IssueFormState, sent: IssueFormState): IssueFormState {
  let next = form;
  if (form.label === sent.label) next = { ...next, label: "" };
  if (form.note === sent.note) next = { ...next, note: "" };
  return sent.newMode ? afterNewSegment(next, chosenPrefix(sent)) : next;
}

/** A preset sets the type, and the note when it is still empty. */
export function applyPreset(form: IssueFormState, preset: { label: string; type: CodeType }): IssueFormState {
  return { ...form, type: preset.type, note: form.note.trim() ? form.note : preset.label };
}

/** The count as a whole number within bounds; 0 for anything else (which disables issuing). */
export function parseCount(text: string): number {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return 0;
  const n = Number(t);
  return n >= MIN_COUNT && n <= MAX_COUNT ? n : 0;
}

export function countError(text: string): string | undefined {
  return text.trim() !== "" && parseCount(text) === 0 ? COUNT_ERROR : undefined;
}

export function chosenPrefix(form: IssueFormState): string {
  return form.newMode ? form.newPrefix.toUpperCase() : form.selectedPrefix;
}

export function needsRef(type: CodeType): boolean {
  return CODE_TYPES.find((t) => t.key === type)?.needsRef ?? false;
}

/** The platform's length of each free-text field of the form. */
export const TEXT_LIMITS = {
  label: BATCH_LABEL_MAX_CHARS,
  note: BATCH_NOTE_MAX_CHARS,
  newName: SEGMENT_NAME_MAX_CHARS,
  ref: BATCH_REF_MAX_CHARS,
} as const;

/** Shown fields whose text is longer than the platform takes (hidden ones are not sent). */
export function fieldsOverLimit(form: IssueFormState): (keyof typeof TEXT_LIMITS)[] {
  const shown = (k: keyof typeof TEXT_LIMITS) =>
    k === "newName" ? form.newMode : k === "ref" ? needsRef(form.type) : true;
  return (Object.keys(TEXT_LIMITS) as (keyof typeof TEXT_LIMITS)[]).filter(
    (k) => shown(k) && form[k].trim().length > TEXT_LIMITS[k],
  );
}

export function canIssue(form: IssueFormState, issuing: boolean): boolean {
  const segmentOk = form.newMode ? isValidPrefix(form.newPrefix) : form.selectedPrefix !== "";
  const inputOk = needsRef(form.type) ? form.ref.trim() !== "" : form.type === "url" ? form.link.trim() !== "" : true;
  return segmentOk && parseCount(form.count) > 0 && inputOk && fieldsOverLimit(form).length === 0 && !issuing;
}

/** The request without its idempotency key; its JSON is the form's fingerprint. */
export function issueBody(form: IssueFormState): Omit<IssueRequest, "idempotencyKey"> {
  const body: Omit<IssueRequest, "idempotencyKey"> = {
    segmentPrefix: chosenPrefix(form),
    count: parseCount(form.count),
  };
  const label = form.label.trim();
  const note = form.note.trim();
  if (label) body.label = label;
  if (note) body.note = note;
  if (form.newMode && form.newName.trim()) body.segmentName = form.newName.trim();
  // The url type issues blank codes: its link is only a reminder here.
  if (form.type === "item" || form.type === "sku" || form.type === "group") {
    body.resolutionType = form.type;
    body.ref = form.ref.trim();
  }
  return body;
}

export function issueButtonText(type: CodeType): string {
  if (type === "blank") return "生成空白码";
  if (type === "url") return "生成空白码 · 去配置直链";
  return `生成并设为「${CODE_TYPES.find((t) => t.key === type)!.label}」`;
}

export function refFieldLabel(type: CodeType): string {
  return type === "item" ? "件标识(SKU/ASIN/序列等)" : type === "sku" ? "SKU 编号" : "组标识";
}
