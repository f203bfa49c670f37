// The vocabulary of code types and statuses as the code pages show them.
import {
  CODE_STATUS_KEYS,
  CODE_STATUS_LABELS,
  codeStatusView,
  type ChipColor,
  type CodeStatusView,
} from "../../../kit";

export type CodeType = "item" | "sku" | "group" | "url" | "blank";

export interface CodeTypeInfo {
  key: CodeType;
  label: string;
  description: string;
  needsRef: boolean;
}

/** Issue form's types, in display order. */
export const CODE_TYPES: CodeTypeInfo[] = [
  { key: "item", label: "一物一码", description: "每件一个独立码 · 可防伪、溯源", needsRef: true },
  { key: "sku", label: "一品一码", description: "同款商品共用一个码", needsRef: true },
  { key: "group", label: "多品一码", description: "一个码对应一组商品", needsRef: true },
  { key: "url", label: "直链", description: "扫码直接跳转网页", needsRef: false },
  { key: "blank", label: "空白码", description: "先生成,稍后再设用途", needsRef: false },
];

const TYPE_LABELS: Record<string, string> = { item: "一物一码", sku: "一品一码", group: "多品一码", url: "直链" };

/** Label of a batch's or code's type; "空白" without a known one. */
export function typeLabel(type: string | undefined | null): string {
  return (type && TYPE_LABELS[type]) || "空白";
}

/** Library form: known labels, other values raw, none "空白". */
export function libraryTypeLabel(type: string | undefined | null): string {
  if (!type) return "空白";
  return TYPE_LABELS[type] ?? type;
}

/** Look-up form: known labels, other values raw, none "—". */
export function lookupTypeLabel(type: string | undefined | null): string {
  if (!type) return "—";
  return TYPE_LABELS[type] ?? type;
}

export const BATCH_STATUSES = CODE_STATUS_KEYS.map((key) => ({
  key,
  label: CODE_STATUS_LABELS[key].batch,
  tone: CODE_STATUS_LABELS[key].color,
}));

/** Status chip of the library: known values labelled (raw value as the tooltip), others raw. */
export function libraryStatus(status: string): CodeStatusView {
  return codeStatusView(status, "batch");
}

export interface DetailStatus {
  key: "printed" | "assigned" | "active" | "void";
  label: string;
  color: ChipColor;
  verification: string;
  /** Tailwind classes of the status tint. */
  tint: string;
}

const DETAIL_STATUS: Record<DetailStatus["key"], DetailStatus> = {
  printed: {
    key: "printed",
    label: CODE_STATUS_LABELS.printed.name,
    color: "default",
    verification: "未绑定 · 悬空码",
    tint: "bg-default-100",
  },
  assigned: {
    key: "assigned",
    label: CODE_STATUS_LABELS.assigned.name,
    color: "primary",
    verification: "已绑定 · 待首扫激活",
    tint: "bg-primary/[0.07]",
  },
  active: {
    key: "active",
    label: CODE_STATUS_LABELS.active.name,
    color: "success",
    verification: "正品 · 已激活",
    tint: "bg-success/[0.07]",
  },
  void: {
    key: "void",
    label: CODE_STATUS_LABELS.void.name,
    color: "danger",
    verification: "已作废 · 不可用",
    tint: "bg-danger/[0.07]",
  },
};

/** Code detail presentation; an unknown status is presented as printed. */
export function detailStatus(status: string | undefined): DetailStatus {
  return DETAIL_STATUS[status as DetailStatus["key"]] ?? DETAIL_STATUS.printed;
}
