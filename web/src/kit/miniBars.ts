export interface BarDatum {
  label: string;
  value: number;
}

export interface BarGeometry {
  label: string;
  value: number;
  /** Height in percent of the chart. */
  heightPct: number;
  opacity: number;
  tooltip: string;
}

/** Bars scale to the largest value (at least 1), never below 2% high. */
export function barGeometry(data: BarDatum[]): BarGeometry[] {
  const max = Math.max(1, ...data.map((d) => d.value));
  return data.map((d) => ({
    label: d.label,
    value: d.value,
    heightPct: Math.max(2, (d.value / max) * 100),
    opacity: 0.55 + (0.45 * d.value) / max,
    tooltip: `${d.label}: ${d.value}`,
  }));
}
