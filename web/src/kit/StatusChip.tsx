import { Chip } from "@heroui/react";
import { statusDisplay } from "./status";

/** Chip for a code status or verdict value. */
export function StatusChip({ value, size = "sm" }: { value: string; size?: "sm" | "md" }) {
  const { color, label } = statusDisplay(value);
  return (
    <Chip color={color} size={size} variant="flat" title={value}>
      {label}
    </Chip>
  );
}
