// The picker row's conversation menu: the 20 latest conversations from
// `sessions.list`, at most 8 of them in the menu (read each time it opens).
import { ChevronDown } from "lucide-react";
import { useState } from "react";
import type { GatewayClient } from "../gateway/client";

export const PICKER_FETCH = 20;
export const PICKER_SHOWN = 8;

export interface PickerEntry {
  key: string;
  label: string;
  updatedAt: number;
}

/** The menu's entries of a `sessions.list` reply: newest first, at most 8. */
export function pickerEntries(reply: unknown): PickerEntry[] {
  const list = reply && typeof reply === "object" ? (reply as { sessions?: unknown }).sessions : undefined;
  if (!Array.isArray(list)) return [];
  return list
    .flatMap((s): PickerEntry[] => {
      if (!s || typeof s !== "object") return [];
      const r = s as Record<string, unknown>;
      const key = typeof r.key === "string" ? r.key : typeof r.sessionKey === "string" ? r.sessionKey : "";
      if (!key) return [];
      const at = typeof r.updatedAt === "number" ? r.updatedAt : Date.parse(String(r.updatedAt ?? "")) || 0;
      const label = typeof r.label === "string" ? r.label.trim() : "";
      return [{ key, label, updatedAt: at }];
    })
    .sort((a, b) => b.updatedAt - a.updatedAt)
    .slice(0, PICKER_SHOWN);
}

export function ConversationPicker({
  client,
  current,
  titleOf,
  onPick,
}: {
  client: GatewayClient | null;
  current: string;
  titleOf: (key: string, label: string) => string;
  onPick: (key: string) => void;
}) {
  const [entries, setEntries] = useState<PickerEntry[] | null>(null);
  const toggle = () => {
    if (entries) return setEntries(null);
    client
      ?.call("sessions.list", { limit: PICKER_FETCH })
      .then((r) => setEntries(pickerEntries(r)))
      .catch(() => setEntries([]));
  };
  return (
    <div className="relative">
      <button
        type="button"
        aria-label="选择会话"
        aria-expanded={entries !== null}
        className="flex max-w-48 items-center gap-1 rounded border border-default-200 px-2 py-1 text-sm"
        onClick={toggle}
      >
        <span className="truncate">{current}</span>
        <ChevronDown size={12} />
      </button>
      {entries ? (
        <ul
          role="menu"
          aria-label="最近会话"
          className="absolute left-0 top-full z-20 mt-1 w-64 rounded-lg border border-default-200 bg-content1 py-1 text-sm text-default-800 shadow-lg"
        >
          {entries.length === 0 ? <li className="px-3 py-1 text-default-400">暂无会话</li> : null}
          {entries.map((e) => (
            <li key={e.key} role="none">
              <button
                type="button"
                role="menuitem"
                className="w-full truncate px-3 py-1 text-left hover:bg-pink-100/60"
                onClick={() => {
                  setEntries(null);
                  onPick(e.key);
                }}
              >
                {titleOf(e.key, e.label)}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
