// The menu of matching commands shown while a command name is typed.
import type { SlashCommand } from "./commands";

export function CommandMenu({
  items,
  active,
  onPick,
}: {
  items: readonly SlashCommand[];
  active: number;
  onPick: (c: SlashCommand) => void;
}) {
  if (items.length === 0) return null;
  return (
    <ul
      role="listbox"
      aria-label="命令"
      className="absolute bottom-full left-3 right-3 z-20 mb-1 max-h-64 overflow-y-auto rounded-lg border border-default-200 bg-content1 py-1 text-sm text-default-800 shadow-lg"
    >
      {items.map((c, i) => (
        <li
          key={c.name}
          role="option"
          aria-selected={i === active}
          className={`flex cursor-pointer gap-2 px-3 py-1 ${i === active ? "bg-pink-100/70" : ""}`}
          // Keep the focus in the input.
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => onPick(c)}
        >
          <span className="font-mono">{c.name}</span>
          {c.args ? <span className="font-mono text-default-400">{c.args}</span> : null}
          <span className="ml-auto truncate text-default-500">{c.description}</span>
        </li>
      ))}
    </ul>
  );
}
