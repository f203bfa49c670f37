// The scope picker's catalogue and selection rules, shared by the role editor
// and the extra-scopes drawer.
import {
  categoryLabel,
  isPlatformOnlyScope,
  namespaceLabel,
  namespaceOfScope,
  SCOPES,
  type ScopeRecord,
} from "@contract/admin/permissions/index.ts";

export interface PickerScope {
  name: string;
  description: string;
  category: string;
  categoryLabel: string;
  namespace: string;
  namespaceLabel: string;
}

export interface PickerCategory {
  key: string;
  label: string;
  scopes: PickerScope[];
}

export interface PickerNamespace {
  key: string;
  label: string;
  categories: PickerCategory[];
  /** Every scope of the namespace (not only the shown ones). */
  total: number;
}

export type TriState = "all" | "some" | "none";

/**
 * Scopes grouped by namespace (no "other", no platform-only scopes), namespaces
 * in catalogue order, categories by label, scopes by name.
 */
export function buildPickerCatalogue(rows: readonly ScopeRecord[] = SCOPES): PickerNamespace[] {
  const namespaces = new Map<string, Map<string, PickerScope[]>>();
  for (const r of rows) {
    const ns = namespaceOfScope(r.name);
    if (ns === "other" || isPlatformOnlyScope(r.name)) continue;
    const categories = namespaces.get(ns) ?? new Map<string, PickerScope[]>();
    namespaces.set(ns, categories);
    const list = categories.get(r.category) ?? [];
    categories.set(r.category, list);
    list.push({
      name: r.name,
      description: r.description,
      category: r.category,
      categoryLabel: categoryLabel(r.category),
      namespace: ns,
      namespaceLabel: namespaceLabel(ns),
    });
  }
  return [...namespaces].map(([key, categories]) => {
    const cats = [...categories].map(([ck, scopes]) => ({
      key: ck,
      label: categoryLabel(ck),
      scopes: [...scopes].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0)),
    }));
    cats.sort((a, b) => a.label.localeCompare(b.label, "zh-CN"));
    return { key, label: namespaceLabel(key), categories: cats, total: cats.reduce((n, c) => n + c.scopes.length, 0) };
  });
}

export function matchesSearch(s: PickerScope, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  return [s.name, s.description, s.categoryLabel, s.namespaceLabel].some((text) => text.toLowerCase().includes(q));
}

/** The catalogue as the search leaves it: non-matching scopes and empty groups hidden. */
export function filterPicker(catalogue: readonly PickerNamespace[], search: string): PickerNamespace[] {
  if (!search.trim()) return [...catalogue];
  return catalogue
    .map((ns) => ({
      ...ns,
      categories: ns.categories
        .map((c) => ({ ...c, scopes: c.scopes.filter((s) => matchesSearch(s, search)) }))
        .filter((c) => c.scopes.length > 0),
    }))
    .filter((ns) => ns.categories.length > 0);
}

const names = (scopes: readonly PickerScope[]) => scopes.map((s) => s.name);
const selectable = (scopes: readonly PickerScope[], readOnly: ReadonlySet<string>) =>
  names(scopes).filter((n) => !readOnly.has(n));

/** A category's box: all, some or none of its selectable scopes are selected. */
export function categoryState(
  category: PickerCategory,
  selected: ReadonlySet<string>,
  readOnly: ReadonlySet<string>,
): { state: TriState; disabled: boolean } {
  const own = selectable(category.scopes, readOnly);
  const chosen = own.filter((n) => selected.has(n)).length;
  return {
    state: own.length > 0 && chosen === own.length ? "all" : chosen > 0 ? "some" : "none",
    disabled: own.length === 0,
  };
}

/** Pressing a category's box: all selected → clear them, otherwise select them all. */
export function toggleCategory(
  category: PickerCategory,
  selected: ReadonlySet<string>,
  readOnly: ReadonlySet<string>,
): Set<string> {
  const own = selectable(category.scopes, readOnly);
  const next = new Set(selected);
  if (categoryState(category, selected, readOnly).state === "all") for (const n of own) next.delete(n);
  else for (const n of own) next.add(n);
  return next;
}

const shownScopes = (shown: readonly PickerNamespace[]) =>
  shown.flatMap((ns) => ns.categories.flatMap((c) => c.scopes));

/** "Select all": every selectable scope the search leaves (all without a search). */
export function selectAllShown(
  shown: readonly PickerNamespace[],
  selected: ReadonlySet<string>,
  readOnly: ReadonlySet<string>,
): Set<string> {
  return new Set([...selected, ...selectable(shownScopes(shown), readOnly)]);
}

/** "Clear": the whole selection without a search, else only the matching scopes; read-only ones stay. */
export function clearShown(
  shown: readonly PickerNamespace[],
  selected: ReadonlySet<string>,
  readOnly: ReadonlySet<string>,
  searching: boolean,
): Set<string> {
  if (!searching) return new Set([...selected].filter((n) => readOnly.has(n)));
  const matching = new Set(selectable(shownScopes(shown), readOnly));
  return new Set([...selected].filter((n) => !matching.has(n)));
}

/** How many of the namespace's scopes are selected or read-only ticked. */
export function selectedIn(ns: PickerNamespace, selected: ReadonlySet<string>): number {
  return ns.categories.reduce((n, c) => n + c.scopes.filter((s) => selected.has(s.name)).length, 0);
}

/** Namespaces open before the user touches anything: those holding a selected scope. */
export function initiallyOpen(catalogue: readonly PickerNamespace[], selected: ReadonlySet<string>): Set<string> {
  return new Set(catalogue.filter((ns) => selectedIn(ns, selected) > 0).map((ns) => ns.key));
}

/** Two selections hold the same scopes. */
export function sameScopes(a: Iterable<string>, b: Iterable<string>): boolean {
  const x = new Set(a);
  const y = new Set(b);
  return x.size === y.size && [...x].every((n) => y.has(n));
}
