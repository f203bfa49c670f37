import type { ReactNode } from "react";
import { StatCard, type StatCardProps } from "./StatCard";

export interface StatRowProps {
  /** One icon for the row's cards. */
  icon: ReactNode;
  loading?: boolean;
  stats: Array<Omit<StatCardProps, "icon" | "loading">>;
}

/** A row of figure cards over a page's list, all read from the same answer. */
export function StatRow({ icon, loading, stats }: StatRowProps) {
  return (
    <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
      {stats.map((s) => (
        <StatCard key={s.label} icon={icon} loading={loading} {...s} />
      ))}
    </div>
  );
}
