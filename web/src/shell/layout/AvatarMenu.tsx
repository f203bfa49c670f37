import { Dropdown, DropdownItem, DropdownMenu, DropdownTrigger } from "@heroui/react";
import type { ReactNode } from "react";
import type { AvatarMenuActions, AvatarMenuEntry } from "./types";

export interface AvatarMenuProps {
  entries: AvatarMenuEntry[];
  actions: AvatarMenuActions;
  t(key: string, fallback?: string): string;
  children: ReactNode;
}

/** The rail's avatar button and its menu, opening to the right. */
export function AvatarMenu({ entries, actions, t, children }: AvatarMenuProps) {
  return (
    <Dropdown placement="right-end">
      <DropdownTrigger>
        <button type="button" aria-label="用户菜单" className="rounded-full">
          {children}
        </button>
      </DropdownTrigger>
      <DropdownMenu
        aria-label="用户菜单"
        onAction={(key) => entries.find((e) => e.key === String(key))?.onPress(actions)}
      >
        {entries.map((e) => {
          const Icon = e.icon;
          return (
            <DropdownItem
              key={e.key}
              startContent={<Icon size={16} />}
              color={e.danger ? "danger" : "default"}
              className={e.danger ? "text-danger" : undefined}
            >
              {t(e.labelKey, e.fallback ?? e.labelKey)}
            </DropdownItem>
          );
        })}
      </DropdownMenu>
    </Dropdown>
  );
}
