import type { ReactNode } from "react";

export interface StatTileProps {
  label: ReactNode;
  icon?: ReactNode;
  value: ReactNode;
  trend?: ReactNode;
  trendUp?: boolean;
  hint?: ReactNode;
  tone?: "default" | "primary" | "danger" | "success";
  /** Makes the whole tile a button. */
  onClick?: () => void;
}

const TONE: Record<NonNullable<StatTileProps["tone"]>, string> = {
  default: "text-foreground",
  primary: "text-primary",
  danger: "text-danger",
  success: "text-success",
};

export function StatTile({ label, icon, value, trend, trendUp, hint, tone = "default", onClick }: StatTileProps) {
  const body = (
    <>
      <div className="flex items-center gap-1.5 text-xs text-default-500">
        {icon}
        <span>{label}</span>
      </div>
      <div className={`mt-1 font-mono text-2xl font-bold tabular-nums ${TONE[tone]}`}>{value}</div>
      {trend ? <div className={`mt-0.5 text-xs ${trendUp ? "text-success" : "text-default-500"}`}>{trend}</div> : null}
      {hint ? <div className="mt-0.5 text-xs text-default-500">{hint}</div> : null}
    </>
  );
  const cls = "pelkor-card block w-full rounded-xl bg-content1 px-4 py-3 text-left";
  return onClick ? (
    <button type="button" className={`${cls} cursor-pointer hover:bg-default-100`} onClick={onClick}>
      {body}
    </button>
  ) : (
    <div className={cls}>{body}</div>
  );
}
