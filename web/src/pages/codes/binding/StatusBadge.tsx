import { Chip } from "@heroui/react";
import { bindingStatus } from "./target";

/** Status chip in the binding page's colours, on a 10% tint. */
export function StatusBadge({ status }: { status: string | undefined }) {
  const s = bindingStatus(status);
  return (
    <Chip size="sm" variant="flat" title={status} style={{ color: s.color, backgroundColor: `${s.color}1A` }}>
      {s.label}
    </Chip>
  );
}
