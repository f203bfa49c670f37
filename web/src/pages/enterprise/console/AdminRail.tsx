import { KeyRound } from "lucide-react";
import { ICONS } from "./icons";
import type { Translate } from "./context";
import type { NavGroup, PageKey } from "./navigation";

export interface AdminRailProps {
  groups: NavGroup[];
  active: PageKey;
  onSelect: (key: PageKey) => void;
  t: Translate;
}

export function AdminRail({ groups, active, onSelect, t }: AdminRailProps) {
  return (
    <nav
      aria-label={t("railLabel")}
      className="flex w-52 shrink-0 flex-col gap-4 overflow-y-auto border-r border-divider pr-3"
    >
      {groups.length === 0 ? (
        <p className="px-2 text-sm text-default-600">{t("noPermission")}</p>
      ) : (
        groups.map((g, i) => (
          <div key={g.titleKey ?? `group-${i}`} className="flex flex-col gap-0.5">
            {g.titleKey ? (
              <p className="px-2 pb-1 text-xs font-medium uppercase tracking-wide text-default-500">{t(g.titleKey)}</p>
            ) : null}
            {g.items.map((item) => {
              const Icon = ICONS[item.icon] ?? KeyRound;
              const current = item.key === active;
              return (
                <button
                  key={item.key}
                  type="button"
                  data-page={item.key}
                  aria-current={current ? "page" : undefined}
                  onClick={() => onSelect(item.key)}
                  className={`flex h-8 items-center gap-2 rounded-lg px-2 text-left text-sm ${
                    current ? "bg-default-100 font-medium text-foreground" : "text-default-600 hover:bg-default-100"
                  }`}
                >
                  <Icon size={15} aria-hidden />
                  <span className="truncate">{t(item.labelKey)}</span>
                </button>
              );
            })}
          </div>
        ))
      )}
    </nav>
  );
}
