// The permission vocabulary every administration page speaks, derived from
// the scope rows: namespaces and their order and labels, the derived name
// lists, identity scopes and the role-key rule.
import {
  APP_NAMESPACE_LABELS_ZH,
  CATEGORY_LABELS_ZH,
  OTHER_APP_ORDER,
  SCOPES,
  SECRET_READ_SCOPES,
  type ScopeRecord,
} from "./scope-rows.ts";

export { APP_NAMESPACE_LABELS_ZH, CATEGORY_LABELS_ZH, SCOPES, type ScopeRecord };

/** Text before the first colon when there is a colon after at least one character, else "other". */
export function namespaceOfScope(name: string): string {
  const i = name.indexOf(":");
  return i > 0 ? name.slice(0, i) : "other";
}

export const APP_NAMESPACE_ORDER: readonly string[] = ["launcher", "shared", "shop", ...OTHER_APP_ORDER, "platform"];

const UNLISTED_RANK = 99;

export function namespaceRank(ns: string): number {
  const i = APP_NAMESPACE_ORDER.indexOf(ns);
  return i < 0 ? UNLISTED_RANK : i;
}

/** Namespaces in catalogue order (first appearance in the rows). */
export const CATALOGUE_NAMESPACES: readonly string[] = [...new Set(SCOPES.map((s) => namespaceOfScope(s.name)))];

/**
 * Namespaces sorted by APP_NAMESPACE_ORDER; unlisted ones after all listed
 * ones, keeping their catalogue order (a stable sort).
 */
export function sortNamespaces(namespaces: readonly string[]): string[] {
  return [...namespaces].sort((a, b) => namespaceRank(a) - namespaceRank(b));
}

export function namespaceLabel(ns: string): string {
  return APP_NAMESPACE_LABELS_ZH[ns] ?? ns;
}

export function categoryLabel(category: string): string {
  return CATEGORY_LABELS_ZH[category] ?? category;
}

export const ALL_SCOPE_NAMES: readonly string[] = SCOPES.map((s) => s.name);
const KNOWN = new Set(ALL_SCOPE_NAMES);

export function isCatalogueScope(name: string): boolean {
  return KNOWN.has(name);
}

/** Platform-operator scopes an enterprise can never grant (the agent runtime's are grantable). */
export function isPlatformOnlyScope(name: string): boolean {
  return name.startsWith("platform:") && !name.startsWith("platform:openclaw:");
}

export const PLATFORM_ONLY_SCOPE_NAMES: readonly string[] = ALL_SCOPE_NAMES.filter(isPlatformOnlyScope);
export const ENTERPRISE_GRANTABLE_SCOPE_NAMES: readonly string[] = ALL_SCOPE_NAMES.filter(
  (n) => !isPlatformOnlyScope(n),
);

const SECRET_READS = new Set<string>(SECRET_READ_SCOPES);
export const READ_ONLY_SCOPE_NAMES: readonly string[] = ALL_SCOPE_NAMES.filter(
  (n) =>
    (n.endsWith(":read") || n.endsWith(":export")) &&
    !SECRET_READS.has(n) &&
    !isPlatformOnlyScope(n) &&
    !n.startsWith("launcher:"),
);

export const OIDC_SCOPES: readonly string[] = [
  "openid",
  "profile",
  "email",
  "offline_access",
  "urn:logto:scope:organizations",
  "urn:logto:scope:organization_roles",
];
export const ALL_SCOPES: readonly string[] = [...OIDC_SCOPES, ...ALL_SCOPE_NAMES];

export function scopeRecord(name: string): ScopeRecord | undefined {
  return SCOPES.find((s) => s.name === name);
}

/**
 * Why a role key is refused, or null when it is fine: required, a lowercase
 * letter first, then lowercase letters, digits and underscores, never "__".
 */
export function roleKeyProblem(raw: string): "required" | "invalid" | null {
  const key = raw.trim();
  if (!key) return "required";
  if (!/^[a-z][a-z0-9_]*$/.test(key) || key.includes("__")) return "invalid";
  return null;
}

/** A masked field path: a table name, a dot and a column name (`suppliers.contract_price`). */
export function isFieldPath(path: string): boolean {
  return /^[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*$/.test(path);
}

/**
 * Modules a member may ask for: the ordered application namespaces less the
 * platform's own (nothing in it can be granted to an enterprise member as a
 * module), plus this product's namespace.
 */
export const REQUESTABLE_MODULES: readonly string[] = [
  ...APP_NAMESPACE_ORDER.filter((ns) => ns !== "platform"),
  "quorin",
];

export interface ModulePatternEntry {
  pattern: string;
  label: string;
  scopeCount: number;
}

export interface ModulePatternGroup {
  ns: string;
  label: string;
  patterns: ModulePatternEntry[];
}

/**
 * Grant patterns built from the catalogue: per namespace "<ns>:*" first, then
 * per category (catalogue order) one "<ns>:<resource>:*" per distinct prefix
 * (sorted), counting the category's scopes. Duplicates keep the first.
 */
export function modulePatternCatalogue(rows: readonly ScopeRecord[] = SCOPES): ModulePatternGroup[] {
  const byNs = new Map<string, Map<string, ScopeRecord[]>>();
  for (const r of rows) {
    const ns = namespaceOfScope(r.name);
    if (ns === "other" || r.name.split(":").length < 2) continue;
    const cats = byNs.get(ns) ?? new Map<string, ScopeRecord[]>();
    byNs.set(ns, cats);
    cats.set(r.category, [...(cats.get(r.category) ?? []), r]);
  }
  return sortNamespaces([...byNs.keys()]).map((ns) => {
    const cats = byNs.get(ns)!;
    const seen = new Set<string>();
    const patterns: ModulePatternEntry[] = [];
    const add = (e: ModulePatternEntry) => {
      if (seen.has(e.pattern)) return;
      seen.add(e.pattern);
      patterns.push(e);
    };
    add({ pattern: `${ns}:*`, label: namespaceLabel(ns), scopeCount: [...cats.values()].flat().length });
    for (const [category, list] of cats) {
      const prefixes = [...new Set(list.map((r) => r.name.split(":").slice(0, 2).join(":")))].sort();
      for (const p of prefixes) add({ pattern: `${p}:*`, label: categoryLabel(category), scopeCount: list.length });
    }
    return { ns, label: namespaceLabel(ns), patterns };
  });
}
