import { Button, Checkbox, Chip, Tooltip } from "@heroui/react";
import { ChevronRight } from "lucide-react";
import { useMemo, useState } from "react";
import type { Translate } from "../console/context";
import {
  buildPickerCatalogue,
  categoryState,
  clearShown,
  filterPicker,
  initiallyOpen,
  selectAllShown,
  selectedIn,
  toggleCategory,
} from "./scope-picker-logic";
import { SearchField } from "../furniture";

export interface ScopePickerProps {
  selected: readonly string[];
  onChange: (next: string[]) => void;
  /** Shown ticked and disabled, tagged as coming from a role. */
  readOnly?: readonly string[];
  t: Translate;
}

const CATALOGUE = buildPickerCatalogue();

export function ScopePicker({ selected, onChange, readOnly = [], t }: ScopePickerProps) {
  const [search, setSearch] = useState("");
  const chosen = useMemo(() => new Set(selected), [selected]);
  const locked = useMemo(() => new Set(readOnly), [readOnly]);
  const ticked = useMemo(() => new Set([...selected, ...readOnly]), [selected, readOnly]);
  const [open, setOpen] = useState<Set<string>>(() => initiallyOpen(CATALOGUE, ticked));
  const searching = search.trim() !== "";
  const shown = useMemo(() => filterPicker(CATALOGUE, search), [search]);
  const emit = (next: Set<string>) => onChange([...next].filter((n) => !locked.has(n)));

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <SearchField
          label={t("scopePicker.search")}
          value={search}
          onChange={setSearch}
          className="max-w-sm"
          clearable
        />
        <Button size="sm" variant="flat" onPress={() => emit(selectAllShown(shown, chosen, locked))}>
          {t("scopePicker.selectAll")}
        </Button>
        <Button size="sm" variant="light" onPress={() => emit(clearShown(shown, chosen, locked, searching))}>
          {t("scopePicker.clear")}
        </Button>
      </div>
      {shown.length === 0 ? <p className="text-sm text-default-600">{t("scopePicker.noMatch")}</p> : null}
      <ul className="flex flex-col gap-2">
        {shown.map((ns) => {
          const expanded = searching || open.has(ns.key);
          const count = selectedIn(ns, ticked);
          return (
            <li key={ns.key} className="rounded-lg border border-divider">
              <button
                type="button"
                aria-expanded={expanded}
                className="flex w-full items-center gap-2 px-3 py-2 text-left"
                onClick={() =>
                  setOpen((prev) => {
                    const next = new Set(prev);
                    if (next.has(ns.key)) next.delete(ns.key);
                    else next.add(ns.key);
                    return next;
                  })
                }
              >
                <ChevronRight
                  size={14}
                  aria-hidden
                  className={expanded ? "rotate-90 transition-transform" : "transition-transform"}
                />
                <span className="text-sm font-medium">{ns.label}</span>
                {ns.label !== ns.key ? <span className="font-mono text-xs text-default-500">{ns.key}</span> : null}
                {count > 0 ? (
                  <Chip size="sm" variant="flat" color="primary">
                    {t("scopePicker.selected", { count })}
                  </Chip>
                ) : null}
                <span className="ml-auto text-xs text-default-500">{ns.total}</span>
              </button>
              {expanded ? (
                <div className="flex flex-col gap-3 border-t border-divider px-3 py-2">
                  {ns.categories.map((c) => {
                    const { state, disabled } = categoryState(c, chosen, locked);
                    const inCategory = c.scopes.filter((s) => ticked.has(s.name)).length;
                    return (
                      <div key={c.key} className="flex flex-col gap-1">
                        <div className="flex items-center gap-2">
                          <Checkbox
                            size="sm"
                            isSelected={state === "all"}
                            isIndeterminate={state === "some"}
                            isDisabled={disabled}
                            onValueChange={() => emit(toggleCategory(c, chosen, locked))}
                          >
                            <span className="text-sm font-medium">{c.label}</span>
                          </Checkbox>
                          <span className="text-xs text-default-500">
                            {inCategory}/{c.scopes.length}
                          </span>
                        </div>
                        <div className="grid gap-1 pl-6 sm:grid-cols-2">
                          {c.scopes.map((s) => {
                            const isLocked = locked.has(s.name);
                            return (
                              <Tooltip key={s.name} content={s.description} delay={300} placement="top-start">
                                <div className="flex items-center gap-1">
                                  <Checkbox
                                    size="sm"
                                    isSelected={ticked.has(s.name)}
                                    isDisabled={isLocked}
                                    onValueChange={(on) => {
                                      const next = new Set(chosen);
                                      if (on) next.add(s.name);
                                      else next.delete(s.name);
                                      emit(next);
                                    }}
                                  >
                                    <span className="font-mono text-xs">{s.name}</span>
                                  </Checkbox>
                                  {isLocked ? (
                                    <Chip size="sm" variant="flat">
                                      {t("scopePicker.roleTag")}
                                    </Chip>
                                  ) : null}
                                </div>
                              </Tooltip>
                            );
                          })}
                        </div>
                      </div>
                    );
                  })}
                </div>
              ) : null}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
