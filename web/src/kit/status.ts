/** Display vocabulary of code statuses and verdicts. */
import { CODE_STATUS_LABELS } from "./codeStatus";

export type ChipColor = "default" | "primary" | "secondary" | "success" | "warning" | "danger";

export const STATUS_VOCABULARY: Record<string, { color: ChipColor; label: string }> = {
  genuine: { color: "success", label: "正品" },
  active: { color: CODE_STATUS_LABELS.active.color, label: CODE_STATUS_LABELS.active.name },
  activated: { color: "primary", label: "已激活" },
  assigned: { color: CODE_STATUS_LABELS.assigned.color, label: CODE_STATUS_LABELS.assigned.name },
  printed: { color: CODE_STATUS_LABELS.printed.color, label: CODE_STATUS_LABELS.printed.name },
  expired: { color: "default", label: "过期" },
  pass: { color: "success", label: "通过" },
  suspicious: { color: "warning", label: "可疑" },
  suspect: { color: "warning", label: "可疑" },
  invalid: { color: "danger", label: "无效" },
  void: { color: CODE_STATUS_LABELS.void.color, label: CODE_STATUS_LABELS.void.name },
  fake: { color: "danger", label: "假冒" },
};

/** Unknown values are shown as they are, in the default colour. */
export function statusDisplay(value: string): { color: ChipColor; label: string } {
  return Object.prototype.hasOwnProperty.call(STATUS_VOCABULARY, value)
    ? (STATUS_VOCABULARY[value] ?? { color: "default", label: value })
    : { color: "default", label: value };
}

/** Chart colours of the four scan verdicts. */
export const VERDICT_COLORS = {
  genuine: "#16A34A",
  activated: "#0D9488",
  suspicious: "#F59E0B",
  invalid: "#DC2626",
} as const;
