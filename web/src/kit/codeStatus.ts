import type { ChipColor } from "./status";

/**
 * The one label table of code statuses. `name` is what every page says where
 * it has no wording of its own; the issue page and the code library say
 * `batch`, the binding workbench says `binding` (their own fixed texts refer
 * to those words). Colours: chip colour and the workbench's hex colour.
 */
export const CODE_STATUS_LABELS = {
  printed: { name: "已印刷", batch: "已打印", binding: "空白待绑", color: "default", hex: "#8E8EA0" },
  assigned: { name: "已绑定", batch: "已绑定", binding: "已就绪", color: "primary", hex: "#DB2777" },
  active: { name: "已激活", batch: "已激活", binding: "已激活", color: "success", hex: "#0D9488" },
  void: { name: "已作废", batch: "已作废", binding: "已作废", color: "danger", hex: "#DC2626" },
} as const satisfies Record<
  string,
  { name: string; batch: string; binding: string; color: ChipColor; hex: `#${string}` }
>;

export type CodeStatusKey = keyof typeof CODE_STATUS_LABELS;
export type CodeStatusWording = "name" | "batch" | "binding";

/** Display order of the four statuses. */
export const CODE_STATUS_KEYS = Object.keys(CODE_STATUS_LABELS) as CodeStatusKey[];

export function isCodeStatus(value: string | undefined | null): value is CodeStatusKey {
  return value != null && Object.prototype.hasOwnProperty.call(CODE_STATUS_LABELS, value);
}

export interface CodeStatusView {
  label: string;
  color: ChipColor;
  hex: string;
  /** Tooltip text: the platform's own value behind a label. */
  title: string;
}

/** A code status for display; an unknown value is shown as it came, in the neutral colour. */
export function codeStatusView(status: string, wording: CodeStatusWording = "name"): CodeStatusView {
  if (!isCodeStatus(status))
    return { label: status, color: "default", hex: CODE_STATUS_LABELS.printed.hex, title: status };
  const row = CODE_STATUS_LABELS[status];
  return { label: row[wording], color: row.color, hex: row.hex, title: status };
}
