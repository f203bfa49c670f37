import { Chip } from "@heroui/react";
import { Minus, TrendingDown, TrendingUp } from "lucide-react";
import { changeChip, type ChangeOptions } from "./logic";

/** The change of a figure against the previous period, as a small chip. */
export function ChangeChip({
  current,
  previous,
  compact,
  ...opts
}: { current: number; previous: number; compact?: boolean } & ChangeOptions) {
  const c = changeChip(current, previous, opts);
  const icon =
    c.kind === "up" ? (
      <TrendingUp size={12} />
    ) : c.kind === "down" ? (
      <TrendingDown size={12} />
    ) : c.kind === "flat" ? (
      <Minus size={12} />
    ) : undefined;
  const direction = c.kind === "up" ? "上升" : c.kind === "down" ? "下降" : c.kind === "flat" ? "持平" : "";
  return (
    <Chip
      size="sm"
      variant="flat"
      color={c.color}
      startContent={icon}
      // HeroUI's flat danger text is a shade too light on its own tint.
      className={`${c.color === "danger" ? "text-danger-700" : ""} ${compact ? "h-5 px-1 text-[11px]" : ""}`}
      aria-label={direction ? `${direction} ${c.text}` : c.text}
      data-change={c.kind}
    >
      {c.text}
    </Chip>
  );
}
