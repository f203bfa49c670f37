import { Spinner } from "@heroui/react";
import type { ReactNode } from "react";
import { TONES, type Tone } from "./tones";

export interface StatCardProps {
  icon: ReactNode;
  label: string;
  value: ReactNode;
  loading?: boolean;
  hint?: string;
  badge?: string;
  tone?: Tone;
  /** Makes the card a button. */
  onPress?: () => void;
}

export function StatCard({ icon, label, value, loading, hint, badge, tone = "neutral", onPress }: StatCardProps) {
  const colours = TONES[tone];
  const body = (
    <>
      <div className={`absolute inset-x-0 top-0 h-1 ${colours.bar}`} aria-hidden />
      <div className="flex items-center justify-between gap-2">
        <span className="flex items-center gap-2 text-sm text-default-600">
          <span className={colours.text}>{icon}</span>
          {label}
        </span>
        {badge ? (
          <span className="rounded-full bg-warning-100 px-2 py-0.5 text-xs font-medium text-warning-800">{badge}</span>
        ) : null}
      </div>
      <div className="mt-2 text-2xl font-bold tabular-nums text-foreground">
        {loading ? <Spinner size="sm" aria-label={label} /> : value}
      </div>
      {hint ? <p className="mt-1 text-xs text-default-600">{hint}</p> : null}
    </>
  );
  const cls = "pelkor-card relative block w-full overflow-hidden rounded-xl bg-content1 px-4 pb-3 pt-4 text-left";
  return onPress ? (
    <button type="button" className={`${cls} cursor-pointer hover:bg-default-100`} onClick={onPress}>
      {body}
    </button>
  ) : (
    <div className={cls}>{body}</div>
  );
}
