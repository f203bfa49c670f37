// The command palette (⌘K / Ctrl+K): views, conversations and commands in one
// filtered list; arrows move, Enter runs, Escape closes.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";

export interface PaletteItem {
  id: string;
  group: string;
  label: string;
  hint?: string;
  run: () => void;
}

/** Items whose label, hint or group holds the query (case-insensitive). */
export function filterPalette(items: readonly PaletteItem[], query: string): PaletteItem[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...items];
  return items.filter((i) => `${i.label} ${i.hint ?? ""} ${i.group}`.toLowerCase().includes(q));
}

export function CommandPalette({ items, onClose }: { items: readonly PaletteItem[]; onClose: () => void }) {
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const shown = useMemo(() => filterPalette(items, query), [items, query]);
  useEffect(() => input.current?.focus(), []);
  useEffect(() => setActive(0), [query]);

  const pick = (item: PaletteItem | undefined) => {
    if (!item) return;
    onClose();
    item.run();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape") {
      e.preventDefault();
      onClose();
    } else if (e.key === "ArrowDown") {
      e.preventDefault();
      setActive((a) => Math.min(a + 1, shown.length - 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setActive((a) => Math.max(a - 1, 0));
    } else if (e.key === "Enter" && !e.nativeEvent.isComposing) {
      e.preventDefault();
      pick(shown[active]);
    }
  };

  return (
    <div className="absolute inset-0 z-40 flex items-start justify-center bg-black/30 pt-24" onClick={onClose}>
      <div
        role="dialog"
        aria-label="命令面板"
        className="w-[560px] max-w-[90%] overflow-hidden rounded-xl bg-content1 text-default-800 shadow-2xl"
        onClick={(e) => e.stopPropagation()}
        onKeyDown={onKeyDown}
      >
        <input
          ref={input}
          aria-label="搜索命令"
          placeholder="搜索命令、视图或会话"
          className="w-full border-b border-default-200 bg-transparent px-4 py-3 text-sm outline-none"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <ul role="listbox" aria-label="命令面板结果" className="max-h-80 overflow-y-auto py-1 text-sm">
          {shown.length === 0 ? <li className="px-4 py-2 text-default-400">无匹配项</li> : null}
          {shown.map((item, i) => (
            <li
              key={item.id}
              role="option"
              aria-selected={i === active}
              className={`flex cursor-pointer items-center gap-2 px-4 py-1.5 ${i === active ? "bg-pink-100/70" : ""}`}
              onMouseEnter={() => setActive(i)}
              onClick={() => pick(item)}
            >
              <span className="w-12 shrink-0 text-xs text-default-400">{item.group}</span>
              <span className="truncate">{item.label}</span>
              {item.hint ? <span className="ml-auto truncate text-xs text-default-400">{item.hint}</span> : null}
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
