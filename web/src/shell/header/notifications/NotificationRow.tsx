import { relativeTime } from "../relativeTime";
import { categoryOf } from "./categories";
import type { PlatformNotification } from "./types";

export function CategoryChip({ n }: { n: PlatformNotification }) {
  const c = categoryOf(n);
  if (!c) return null;
  return (
    <span
      className="shrink-0 rounded px-1.5 py-px text-[11px]"
      style={{ color: c.color, backgroundColor: c.background }}
    >
      {c.label}
    </span>
  );
}

export function NotificationRow({
  n,
  onOpen,
  selected,
}: {
  n: PlatformNotification;
  onOpen(n: PlatformNotification): void;
  selected?: boolean;
}) {
  return (
    <button
      type="button"
      onClick={() => onOpen(n)}
      className={`flex w-full gap-2 px-3 py-2.5 text-left hover:bg-default-100 ${selected ? "bg-default-100" : ""}`}
    >
      <span
        aria-label={n.isRead ? undefined : "未读"}
        className={`mt-1.5 h-2 w-2 shrink-0 rounded-full ${n.isRead ? "bg-transparent" : "bg-danger"}`}
      />
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-1.5">
          <span className={`truncate text-sm text-foreground ${n.isRead ? "" : "font-semibold"}`}>{n.title}</span>
          <CategoryChip n={n} />
        </span>
        <span className="mt-0.5 line-clamp-2 text-xs text-default-500">{n.body}</span>
        <span className="mt-0.5 block text-[11px] text-default-400">{relativeTime(n.createdAt)}</span>
      </span>
    </button>
  );
}
