import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { useNavigate } from "react-router";
import { opensMenu } from "../nav/filter";
import { firstItem } from "../nav/match";
import type { NavGroup } from "../nav/types";
import { GroupMenu } from "./GroupMenu";
import { MENU_WIDTH, menuAnchor, type MenuAnchor } from "./menuAnchor";

export const OPEN_DELAY_MS = 60;
const MENU_ID = "pelkor-rail-menu";
/** The content area; a menu entry chosen with the keyboard hands it the focus. */
export const MAIN_ID = "pelkor-main";

const menuLinks = (menu: HTMLElement | null) => Array.from(menu?.querySelectorAll<HTMLAnchorElement>("a[href]") ?? []);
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
  const menuRef = useRef<HTMLDivElement>(null);
  // Set when the keyboard opened the menu: its current (or first) item takes the focus.
  const focusMenu = useRef(false);
  const navRef = useRef<HTMLElement>(null);
  const labels = groups.map((g) => t(g.labelKey)).join("\n");
  useLayoutEffect(() => fitRailLabels(navRef.current), [labels]);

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
    if (!open || !focusMenu.current) return;
    focusMenu.current = false;
    const links = menuLinks(menuRef.current);
    (links.find((a) => a.getAttribute("aria-current") === "page") ?? links[0])?.focus();
  }, [open]);

  /** Closes the menu and puts the focus back on its rail button (keyboard closes). */
  const closeToButton = useCallback(() => {
    const id = open?.groupId;
    close();
    if (id) buttons.current.get(id)?.focus();
  }, [open, close]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      if (menuRef.current?.contains(document.activeElement)) closeToButton();
      else close();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", close);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", close);
      clearTimers();
    };
  }, [close, closeToButton]);
  useEffect(close, [panelMode, close]);

  const onButtonKey = (e: ReactKeyboardEvent<HTMLButtonElement>, group: NavGroup) => {
    const ids = groups.map((g) => g.id);
    const at = ids.indexOf(group.id);
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const next = ids[(at + (e.key === "ArrowDown" ? 1 : ids.length - 1)) % ids.length];
      if (next) buttons.current.get(next)?.focus();
    } else if (e.key === "ArrowRight" && panelMode === "popover" && opensMenu(group)) {
      e.preventDefault();
      focusMenu.current = true;
      openNow(group);
    }
  };

  const onMenuKey = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    const links = menuLinks(menuRef.current);
    const at = links.indexOf(document.activeElement as HTMLAnchorElement);
    const move = (i: number) => {
      e.preventDefault();
      links[(i + links.length) % links.length]?.focus();
    };
    if (e.key === "ArrowDown") move(at + 1);
    else if (e.key === "ArrowUp") move(at < 0 ? -1 : at - 1);
    else if (e.key === "Home") move(0);
    else if (e.key === "End") move(-1);
    else if (e.key === "ArrowLeft") {
      e.preventDefault();
      closeToButton();
    } else if (e.key === "Tab") {
      // Back on the rail button first, so Tab goes on from there (the menu sits at the end of the document).
      closeToButton();
    }
  };

  /** A menu entry was chosen: with the keyboard, the page takes the focus. */
  const onNavigate = (e: ReactMouseEvent) => {
    close();
    if (e.detail === 0) document.getElementById(MAIN_ID)?.focus({ preventScroll: true });
  };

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
        ref={navRef}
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
                aria-controls={open?.groupId === group.id ? MENU_ID : undefined}
                onMouseEnter={() => onEnter(group)}
                onMouseLeave={scheduleClose}
                onClick={() => onClick(group)}
                onKeyDown={(e) => onButtonKey(e, group)}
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
                <RailLabel text={label} />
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
              ref={menuRef}
              id={MENU_ID}
              role="region"
              aria-label={t(openGroup.labelKey)}
              onKeyDown={onMenuKey}
              onBlur={(e) => {
                const to = e.relatedTarget as Node | null;
                if (to && !e.currentTarget.contains(to) && to !== buttons.current.get(openGroup.id)) close();
              }}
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
              <GroupMenu group={openGroup} t={t} onNavigate={onNavigate} />
            </div>,
            document.body,
          )
        : null}
    </>
  );
}

const LABEL_PX = 11;
const LABEL_MIN_PX = 9;

/** A rail button's label: 11 px, a step smaller for each pixel it would not fit (longer English words). */
function RailLabel({ text }: { text: string }) {
  return (
    <span data-nav-label data-rail-label className="max-w-full truncate leading-4" style={{ fontSize: LABEL_PX }}>
      {text}
    </span>
  );
}

/**
 * Sizes every rail label at once: all are set to 11 px, measured in one layout, and given the
 * size at which their text fits (text width grows with the font size); a last look catches a
 * rounding miss. Label by label, each measurement after the previous label's change cost the
 * browser another layout of the page.
 */
function fitRailLabels(root: HTMLElement | null) {
  if (!root) return;
  const els = Array.from(root.querySelectorAll<HTMLElement>("[data-rail-label]"));
  // The text's own width, unrounded: scrollWidth rounds a 56.4-pixel word down into a 56-pixel box.
  const range = document.createRange();
  const tooWide = (el: HTMLElement) => {
    range.selectNodeContents(el);
    return range.getBoundingClientRect().width > el.clientWidth;
  };
  for (const el of els) el.style.fontSize = `${LABEL_PX}px`;
  const sizes = els.map((el) => {
    range.selectNodeContents(el);
    const text = range.getBoundingClientRect().width;
    const box = el.clientWidth;
    return text > box && text > 0 ? Math.max(LABEL_MIN_PX, Math.floor((LABEL_PX * box) / text)) : LABEL_PX;
  });
  els.forEach((el, i) => (el.style.fontSize = `${sizes[i]}px`));
  els.forEach((el, i) => {
    let px = sizes[i]!;
    while (px > LABEL_MIN_PX && tooWide(el)) el.style.fontSize = `${--px}px`;
  });
}
