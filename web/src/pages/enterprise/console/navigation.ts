// The console's rail: groups of pages, each shown by the viewer's scopes.
// Labels are keys of the `enterpriseAdmin` namespace; icons are names of the
// console's icon set.

export const PAGE_KEYS = [
  "overview",
  "members",
  "roles",
  "departments",
  "sub-admins",
  "shop-binding",
  "permission-explorer",
  "requests",
  "sso",
  "integrations",
  "notifications",
  "cloud-credentials",
  "cloud-accounts",
  "audit-log",
] as const;

export type PageKey = (typeof PAGE_KEYS)[number];

export function isPageKey(value: unknown): value is PageKey {
  return typeof value === "string" && (PAGE_KEYS as readonly string[]).includes(value);
}

/** What visibility predicates look at: the permission snapshot of the session. */
export interface ScopeSet {
  has(scope: string): boolean;
  hasAny(...scopes: string[]): boolean;
  hasEnterprise: boolean;
}

export interface NavItem {
  key: PageKey;
  labelKey: string;
  icon: string;
  visible?: (s: ScopeSet) => boolean;
}

export interface NavGroup {
  titleKey?: string;
  visible: (s: ScopeSet) => boolean;
  items: NavItem[];
}

const TEAM_READ = "shared:team:read";
const TEAM_MANAGE = "shared:team:manage";
const anyOf =
  (...scopes: string[]) =>
  (s: ScopeSet) =>
    s.hasAny(...scopes);
const inEnterprise = (s: ScopeSet) => s.hasEnterprise;

/** The label key of a page: `nav.` and the camel case of its key. */
export function navLabelKey(key: PageKey): string {
  return `nav.${key.replace(/-([a-z])/g, (_m, c: string) => c.toUpperCase())}`;
}

const item = (key: PageKey, icon: string, visible?: (s: ScopeSet) => boolean): NavItem => ({
  key,
  labelKey: navLabelKey(key),
  icon,
  ...(visible ? { visible } : {}),
});

export const NAVIGATION: readonly NavGroup[] = [
  { visible: inEnterprise, items: [item("overview", "LayoutDashboard")] },
  {
    titleKey: "group.team",
    visible: inEnterprise,
    items: [
      item("members", "Users", anyOf(TEAM_READ, TEAM_MANAGE)),
      item("roles", "KeyRound", anyOf(TEAM_MANAGE)),
      item("departments", "Building2", anyOf(TEAM_READ, TEAM_MANAGE)),
      item("sub-admins", "ShieldCheck", anyOf(TEAM_MANAGE)),
    ],
  },
  {
    titleKey: "group.dataPermissions",
    visible: inEnterprise,
    items: [
      item("shop-binding", "Store", anyOf("shop:account:manage", TEAM_MANAGE)),
      item("permission-explorer", "ScanSearch", anyOf(TEAM_READ, TEAM_MANAGE)),
      item("requests", "GitPullRequestArrow"),
    ],
  },
  {
    titleKey: "group.config",
    visible: inEnterprise,
    items: [
      item("sso", "Fingerprint", anyOf("shared:settings:manage")),
      item("integrations", "Plug", anyOf("shared:integrations:read", "shared:integrations:manage")),
      item("notifications", "Bell"),
      item("cloud-credentials", "KeySquare", anyOf("shared:credential:manage")),
      item("cloud-accounts", "Cloud", anyOf("shared:cloud-account:manage")),
    ],
  },
  { titleKey: "group.audit", visible: inEnterprise, items: [item("audit-log", "History", anyOf("shared:audit:read"))] },
];

/** Groups by their predicate, then their items, then groups left empty are dropped. */
export function visibleNavigation(s: ScopeSet, groups: readonly NavGroup[] = NAVIGATION): NavGroup[] {
  return groups
    .filter((g) => g.visible(s))
    .map((g) => ({ ...g, items: g.items.filter((i) => !i.visible || i.visible(s)) }))
    .filter((g) => g.items.length > 0);
}

/** The page shown for a wanted key: itself when visible, else the first visible page, else the overview. */
export function resolveActiveKey(wanted: string | undefined, visible: readonly NavGroup[]): PageKey {
  const keys = visible.flatMap((g) => g.items.map((i) => i.key));
  if (wanted && keys.includes(wanted as PageKey)) return wanted as PageKey;
  return keys[0] ?? "overview";
}

export function navItem(key: PageKey, groups: readonly NavGroup[] = NAVIGATION): NavItem | undefined {
  for (const g of groups) for (const i of g.items) if (i.key === key) return i;
  return undefined;
}
