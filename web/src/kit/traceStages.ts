import type { ChipColor } from "./status";

/** Stages of a code's trace chain in chain order: the key the platform stores, its label and chip colour. */
export const TRACE_STAGES: readonly { key: string; label: string; color: ChipColor }[] = [
  { key: "raw_material", label: "原料", color: "default" },
  { key: "production", label: "生产", color: "primary" },
  { key: "qc", label: "质检", color: "warning" },
  { key: "logistics", label: "物流", color: "secondary" },
  { key: "retail", label: "零售", color: "success" },
];

/** Label and colour of a stage; an unknown stage is shown as it is, in the default colour. */
export function stageDisplay(stage: string): { label: string; color: ChipColor } {
  const known = TRACE_STAGES.find((s) => s.key === stage);
  return known ? { label: known.label, color: known.color } : { label: stage, color: "default" };
}
