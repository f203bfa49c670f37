// The soul picker: the runtime's souls (none offered yet) and the default.
export interface SoulInfo {
  id: string;
  name?: string;
}

export function SoulPicker({
  souls,
  value,
  onChange,
}: {
  souls: readonly SoulInfo[];
  value: string | null;
  onChange: (id: string | null) => void;
}) {
  const known = value !== null && souls.some((s) => s.id === value);
  return (
    <select
      aria-label="Soul"
      className="rounded border border-default-200 px-2 py-1 text-sm disabled:opacity-50"
      value={known ? value : ""}
      disabled={souls.length === 0}
      title={souls.length === 0 ? "暂无可选 Soul" : ""}
      onChange={(e) => onChange(e.target.value || null)}
    >
      <option value="">默认 Soul</option>
      {souls.map((s) => (
        <option key={s.id} value={s.id}>
          {s.name ?? s.id}
        </option>
      ))}
    </select>
  );
}
