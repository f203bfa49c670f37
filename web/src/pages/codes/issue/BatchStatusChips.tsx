import { Chip } from "@heroui/react";
import { BATCH_STATUSES } from "../shared/codeTypes";

/** One chip per status with a count above 0, or "—". */
export function BatchStatusChips({ byStatus }: { byStatus: Record<string, number | undefined> | undefined }) {
  const present = BATCH_STATUSES.filter((s) => (byStatus?.[s.key] ?? 0) > 0);
  if (present.length === 0) return <span className="text-default-500">—</span>;
  return (
    <div className="flex flex-wrap gap-1">
      {present.map((s) => (
        <Chip key={s.key} size="sm" variant="flat" color={s.tone} title={s.key}>
          {`${s.label} ${byStatus![s.key]}`}
        </Chip>
      ))}
    </div>
  );
}
