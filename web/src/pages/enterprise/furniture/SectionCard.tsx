import type { ReactNode } from "react";
import { TONES, type Tone } from "./tones";

export interface SectionCardProps {
  tone?: Tone;
  icon?: ReactNode;
  title?: string;
  description?: string;
  actions?: ReactNode;
  /** Body without padding (tables). */
  flush?: boolean;
  children: ReactNode;
}

export function SectionCard({
  tone = "neutral",
  icon,
  title,
  description,
  actions,
  flush,
  children,
}: SectionCardProps) {
  return (
    <section className="pelkor-card overflow-hidden rounded-xl bg-content1" aria-label={title}>
      <div className={`h-1 ${TONES[tone].bar}`} aria-hidden />
      {title ? (
        <div className="flex flex-wrap items-start justify-between gap-3 px-4 pt-3">
          <div className="flex items-start gap-2">
            {icon ? <span className={`mt-0.5 ${TONES[tone].text}`}>{icon}</span> : null}
            <div>
              <h2 className="text-sm font-semibold text-foreground">{title}</h2>
              {description ? <p className="text-xs text-default-600">{description}</p> : null}
            </div>
          </div>
          {actions ? <div className="flex items-center gap-2">{actions}</div> : null}
        </div>
      ) : null}
      <div className={flush ? "pt-3" : "p-4"}>{children}</div>
    </section>
  );
}
