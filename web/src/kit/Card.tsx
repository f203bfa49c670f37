import type { ReactNode } from "react";

export interface CardProps {
  title?: ReactNode;
  icon?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  /** 3 px left border in the primary colour. */
  accent?: boolean;
  className?: string;
  /** The body takes the card's whole height (for content that sizes itself to its box). */
  fill?: boolean;
}

export function Card({ title, icon, actions, children, footer, accent, className, fill }: CardProps) {
  return (
    <section
      className={`pelkor-card overflow-hidden rounded-xl bg-content1 ${fill ? "flex flex-col" : ""} ${accent ? "border-l-[3px] border-l-primary" : ""} ${className ?? ""}`}
    >
      {title || actions ? (
        <div className="flex items-center justify-between gap-3 px-5 pt-4">
          <div className="flex min-w-0 items-center gap-2 text-sm font-semibold text-foreground">
            {icon ? <span className="text-primary">{icon}</span> : null}
            {title ? <h2 className="truncate">{title}</h2> : null}
          </div>
          {actions ? <div className="flex shrink-0 items-center gap-2">{actions}</div> : null}
        </div>
      ) : null}
      <div className={fill ? "flex min-h-0 flex-1 flex-col px-5 py-4" : "px-5 py-4"}>{children}</div>
      {footer ? <div className="border-t border-divider px-5 py-2 text-xs text-default-500">{footer}</div> : null}
    </section>
  );
}
