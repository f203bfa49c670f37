import { Link } from "react-router";
import type { Crumb } from "../nav/match";

export function Breadcrumbs({ crumbs }: { crumbs: Crumb[] }) {
  return (
    <nav aria-label="面包屑" className="min-w-0">
      <ol className="flex min-w-0 items-center gap-1.5 text-sm">
        {crumbs.map((c, i) => (
          <li key={i} className="flex min-w-0 items-center gap-1.5">
            {i > 0 ? (
              <span className="text-default-400" aria-hidden>
                /
              </span>
            ) : null}
            {c.current || !c.to ? (
              <span aria-current={c.current ? "page" : undefined} className="truncate font-medium text-foreground">
                {c.label}
              </span>
            ) : (
              <Link to={c.to} className="truncate text-default-500 hover:text-foreground">
                {c.label}
              </Link>
            )}
          </li>
        ))}
      </ol>
    </nav>
  );
}
