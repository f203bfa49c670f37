import type { ReactNode } from "react";

export interface PageFrameProps {
  title: ReactNode;
  titleExtra?: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
}

/** Page heading (h1), optional description and actions, blocks 24 px apart. */
export function PageFrame({ title, titleExtra, description, actions, children }: PageFrameProps) {
  return (
    <div className="flex flex-col gap-6">
      <header className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <h1 className="text-2xl font-bold text-foreground">{title}</h1>
            {titleExtra}
          </div>
          {description ? <p className="mt-1 text-sm text-default-500">{description}</p> : null}
        </div>
        {actions ? <div className="flex shrink-0 flex-nowrap items-center gap-2">{actions}</div> : null}
      </header>
      {children}
    </div>
  );
}
