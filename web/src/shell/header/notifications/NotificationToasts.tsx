import type { KeyboardEvent } from "react";
import type { PlatformNotification } from "./types";

function barColor(severity: string | undefined): string {
  if (severity === "critical") return "#dc2626";
  if (severity === "warning") return "#ea580c";
  return "var(--product-identity, hsl(var(--heroui-primary)))";
}

/** Cards for notifications that arrive on the stream, top right under the header. */
export function NotificationToasts({
  toasts,
  more = 0,
  onOpen,
}: {
  toasts: PlatformNotification[];
  /** Arrivals pushed out by newer cards, counted instead of shown. */
  more?: number;
  onOpen(n: PlatformNotification): void;
}) {
  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed right-4 top-14 z-50 flex w-80 flex-col gap-2">
      {toasts.map((n) => {
        const onKey = (e: KeyboardEvent) => {
          if (e.key === "Enter" || e.key === " ") {
            e.preventDefault();
            onOpen(n);
          }
        };
        return (
          <div
            key={n.id}
            role="button"
            tabIndex={0}
            data-testid="notification-toast"
            onClick={() => onOpen(n)}
            onKeyDown={onKey}
            className="pointer-events-auto flex cursor-pointer overflow-hidden rounded-lg bg-content1 shadow-lg ring-1 ring-divider"
          >
            <span className="w-1 shrink-0" style={{ backgroundColor: barColor(n.severity) }} />
            <span className="min-w-0 flex-1 px-3 py-2.5">
              <span className="block truncate text-sm font-semibold text-foreground">{n.title}</span>
              <span className="mt-0.5 line-clamp-2 block text-xs text-default-500">{n.body}</span>
            </span>
          </div>
        );
      })}
      {more > 0 ? (
        <span data-testid="notification-toast-more" className="self-end text-xs text-default-500">
          {`另有 ${more} 条新通知`}
        </span>
      ) : null}
    </div>
  );
}
