import { ChevronRight } from "lucide-react";
import type { MouseEvent } from "react";
import { Link, useLocation } from "react-router";
import { matchesLocation } from "../nav/match";
import { isDivider, type NavGroup } from "../nav/types";

export interface GroupMenuProps {
  group: NavGroup;
  t(key: string): string;
  onNavigate(event: MouseEvent): void;
}

/** Entries of one rail group: items as links, dividers as small headings. */
export function GroupMenu({ group, t, onNavigate }: GroupMenuProps) {
  const location = useLocation();
  return (
    <ul className="flex flex-col py-1.5">
      {group.children.map((entry, i) => {
        if (isDivider(entry)) {
          return (
            <li
              key={`d${i}`}
              role="presentation"
              className={`px-3 pb-1 pt-2 text-[10px] font-medium uppercase tracking-wide text-default-500 ${i > 0 ? "mt-1.5 border-t border-divider" : ""}`}
            >
              {entry.labelKey ? t(entry.labelKey) : null}
            </li>
          );
        }
        const current = matchesLocation(entry.path, location);
        const Icon = entry.icon;
        return (
          <li key={entry.path}>
            <Link
              to={entry.path}
              onClick={onNavigate}
              aria-current={current ? "page" : undefined}
              className={`group relative mx-1.5 flex h-7 items-center gap-2 rounded-md px-2.5 text-[13px] ${
                current
                  ? "bg-default-100 text-[color:var(--product-ink,inherit)] font-medium"
                  : "text-default-600 hover:bg-default-100"
              }`}
            >
              {current ? (
                <span
                  aria-hidden
                  className="absolute left-0 top-0 h-7 w-1 rounded-r"
                  style={{ backgroundColor: "var(--product-identity, hsl(var(--heroui-primary)))" }}
                />
              ) : null}
              {Icon ? <Icon size={14} /> : null}
              <span data-nav-label className="min-w-0 flex-1 truncate">
                {t(entry.labelKey)}
              </span>
              {entry.count && entry.count > 0 ? (
                <span className="text-xs tabular-nums text-default-500">{entry.count}</span>
              ) : null}
              <ChevronRight size={12} className="opacity-0 transition-opacity group-hover:opacity-60" />
            </Link>
          </li>
        );
      })}
    </ul>
  );
}
