import type { ReactNode } from "react";
import type { DayCount } from "../../api/reports";
import { MiniBarChart } from "../../kit";
import { ChangeChip } from "./ChangeChip";
import { grouped } from "./logic";

export type Tint = "primary" | "success" | "secondary" | "danger" | "default";

// Literal class names so the style sheet build keeps them.
const WELL: Record<Tint, string> = {
  primary: "bg-primary/10 text-primary",
  success: "bg-success/10 text-success",
  secondary: "bg-secondary/10 text-secondary",
  danger: "bg-danger/10 text-danger",
  default: "bg-default-100 text-default-600",
};
const BAR: Record<Tint, string> = {
  primary: "#db2777",
  success: "#16A34A",
  secondary: "#7c3aed",
  danger: "#DC2626",
  default: "#94a3b8",
};

export interface KpiCardProps {
  label: string;
  icon: ReactNode;
  value: number;
  previous: number;
  cumulative?: string;
  series: DayCount[] | undefined;
  tint: Tint;
  inverted?: boolean;
  onOpen: () => void;
}

export function KpiCard({ label, icon, value, previous, cumulative, series, tint, inverted, onOpen }: KpiCardProps) {
  return (
    <button
      type="button"
      onClick={onOpen}
      aria-label={`${label} ${grouped(value)}`}
      className="pelkor-card flex flex-col gap-2 rounded-xl bg-content1 p-4 text-left transition hover:shadow-md focus-visible:outline-2 focus-visible:outline-primary"
    >
      <div className="flex items-center justify-between">
        <span className={`flex h-9 w-9 items-center justify-center rounded-lg ${WELL[tint]}`}>{icon}</span>
        <ChangeChip current={value} previous={previous} inverted={inverted} />
      </div>
      <div className="font-mono text-2xl font-bold tabular-nums text-foreground" data-testid="kpi-value">
        {grouped(value)}
      </div>
      <div className="flex items-center justify-between text-xs text-default-500">
        <span className="font-medium text-default-700">{label}</span>
        {cumulative ? <span>{cumulative}</span> : null}
      </div>
      <MiniBarChart
        data={(series ?? []).map((p) => ({ label: p.day, value: p.count }))}
        height={28}
        color={BAR[tint]}
      />
      <div className="text-xs text-default-500">上期 {grouped(previous)}</div>
    </button>
  );
}
