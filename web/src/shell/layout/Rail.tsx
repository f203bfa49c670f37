import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useNavigate } from "react-router";
import { opensMenu } from "../nav/filter";
import { firstItem } from "../nav/match";
import type { NavGroup } from "../nav/types";
import { GroupMenu } from "./GroupMenu";
import { MENU_WIDTH, menuAnchor, type MenuAnchor } from "./menuAnchor";

export const OPEN_DELAY_MS = 60;
export const CLOSE_DELAY_MS = 220;

export interface RailProps {
  groups: NavGroup[];
  activeGroupId: string | undefined;
  setActiveGroupId(id: string): void;
  t(key: string): string;
  logo: ReactNode;
  avatar: ReactNode;
  panelMode: "popover" | "sidebar";
}

interface OpenMenu {
  groupId: string;
  anchor: MenuAnchor;
}

export function Rail({ groups, activeGroupId, setActiveGroupId, t, logo, avatar, panelMode }: RailProps) {
  const navigate = useNavigate();
  const [open, setOpen] = useState<OpenMenu | null>(null);
  const openTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const buttons = useRef(new Map<string, HTMLButtonElement>());

  const clearTimers = () => {
    if (openTimer.current) clearTimeout(openTimer.current);
    if (closeTimer.current) clearTimeout(closeTimer.current);
    openTimer.current = closeTimer.current = null;
  };
  const close = useCallback(() => {
    clearTimers();
    setOpen(null);
  }, []);

  const anchorFor = (groupId: string): MenuAnchor | null => {
    const el = buttons.current.get(groupId);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return menuAnchor({ top: r.top, bottom: r.bottom }, window.innerHeight);
  };
  const openNow = (group: NavGroup) => {
    clearTimers();
    if (panelMode !== "popover" || !opensMenu(group)) {
      setOpen(null);
      return;
    }
    const anchor = anchorFor(group.id);
    if (anchor) setOpen({ groupId: group.id, anchor });
  };

  const onEnter = (group: NavGroup) => {
    if (open?.groupId === group.id) {
      // Already open: keep it and re-anchor.
      openNow(group);
      return;
    }
    if (openTimer.current) clearTimeout(openTimer.current);
    openTimer.current = setTimeout(() => openNow(group), OPEN_DELAY_MS);
  };
  const scheduleClose = () => {
    if (openTimer.current) clearTimeout(openTimer.current);
    openTimer.current = null;
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = setTimeout(() => setOpen(null), CLOSE_DELAY_MS);
  };
  const cancelClose = () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = null;
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && close();
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", close);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", close);
      clearTimers();
    };
  }, [close]);
  useEffect(close, [panelMode, close]);

  const onClick = (group: NavGroup) => {
    openNow(group);
    setActiveGroupId(group.id);
    const first = firstItem(group);
    if (first) navigate(first.path);
  };

  const firstBottom = groups.findIndex((g) => g.railPlacement === "bottom");
  const openGroup = open ? groups.find((g) => g.id === open.groupId) : undefined;
  const activeGroup = groups.find((g) => g.id === activeGroupId);

  return (
    <>
      <nav
        aria-label="主导航"
        className="relative flex h-full w-[72px] shrink-0 flex-col items-center gap-1 bg-content2 py-3"
      >
        <span
          aria-hidden
          className="pointer-events-none absolute right-0 top-0 h-full w-px opacity-40"
          style={{
            background:
              "linear-gradient(to bottom, var(--product-identity, transparent), var(--product-action, transparent), var(--product-identity, transparent))",
          }}
        />
        <button
          type="button"
          aria-label="回到主页"
          onClick={() => navigate("/")}
          className="mb-2 flex h-9 w-9 items-center justify-center overflow-hidden rounded-xl bg-content1 shadow-sm"
        >
          {logo}
        </button>
        {groups.map((group, i) => {
          const Icon = group.icon;
          const active = group.id === activeGroupId;
          const label = t(group.labelKey);
          return (
            <div key={group.id} className={`flex flex-col items-center ${i === firstBottom ? "mt-auto" : ""}`}>
              {i === firstBottom ? <span aria-hidden className="mb-1 h-px w-7 bg-divider" /> : null}
              <button
                type="button"
                ref={(el) => {
                  if (el) buttons.current.set(group.id, el);
                  else buttons.current.delete(group.id);
                }}
                data-group={group.id}
                aria-current={active ? "true" : undefined}
                aria-expanded={opensMenu(group) ? open?.groupId === group.id : undefined}
                onMouseEnter={() => onEnter(group)}
                onMouseLeave={scheduleClose}
                onClick={() => onClick(group)}
                className={`relative flex h-14 w-14 flex-col items-center justify-center gap-1 rounded-xl transition-colors ${
                  active
                    ? "bg-primary text-primary-foreground"
                    : "text-default-500 hover:bg-default-100 hover:text-foreground"
                }`}
              >
                <span className="relative">
                  <Icon size={20} />
                  {group.badge && group.badge > 0 ? (
                    <span className="absolute -right-2 -top-1.5 min-w-[16px] rounded-full bg-danger px-1 text-center text-[9px] leading-4 text-danger-foreground">
                      {group.badge > 99 ? "99+" : group.badge}
                    </span>
                  ) : null}
                </span>
                <span className="max-w-full truncate px-0.5 text-[11px] leading-none">{label}</span>
              </button>
            </div>
          );
        })}
        <div className={`${firstBottom < 0 ? "mt-auto" : "mt-2"} flex justify-center`}>{avatar}</div>
      </nav>
      {panelMode === "sidebar" && activeGroup ? (
        <aside className="h-full w-[200px] shrink-0 overflow-y-auto border-r border-divider bg-content1">
          <GroupMenu group={activeGroup} t={t} onNavigate={() => {}} />
        </aside>
      ) : null}
      {open && openGroup
        ? createPortal(
            <div
              role="region"
              aria-label={t(openGroup.labelKey)}
              onMouseEnter={cancelClose}
              onMouseLeave={scheduleClose}
              className="pelkor-rail-menu fixed z-40 overflow-y-auto rounded-xl shadow-xl ring-1 ring-divider"
              style={{
                left: open.anchor.left,
                top: open.anchor.top,
                bottom: open.anchor.bottom,
                width: MENU_WIDTH,
                maxHeight: open.anchor.maxHeight,
                transformOrigin: open.anchor.origin,
                backgroundColor: "hsl(var(--heroui-content1) / 0.9)",
                backdropFilter: "blur(14px) saturate(1.4)",
                WebkitBackdropFilter: "blur(14px) saturate(1.4)",
              }}
            >
              <GroupMenu group={openGroup} t={t} onNavigate={close} />
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
