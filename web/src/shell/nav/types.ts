import type { ComponentType } from "react";

export type IconComponent = ComponentType<{ size?: number; className?: string; strokeWidth?: number }>;

export interface NavItem {
  kind?: "item";
  /** Route path, optionally with one `?key=value` query pair. */
  path: string;
  labelKey: string;
  requiredScopes?: string[];
  icon?: IconComponent;
  /** Shown right-aligned when greater than 0. */
  count?: number;
}

export interface NavDivider {
  kind: "divider";
  /** Section heading; may be empty. */
  labelKey: string;
  requiredScopes?: string[];
}

export type NavEntry = NavItem | NavDivider;

export interface NavGroup {
  id: string;
  labelKey: string;
  icon: IconComponent;
  /** Shown when the user holds at least one of these. */
  requiredScopes?: string[];
  railPlacement?: "bottom";
  hidePanel?: boolean;
  /** Number shown on the rail icon when above 0. */
  badge?: number;
  children: NavEntry[];
}

export function isDivider(entry: NavEntry): entry is NavDivider {
  return entry.kind === "divider";
}

export function navItems(group: NavGroup): NavItem[] {
  return group.children.filter((e): e is NavItem => !isDivider(e));
}
