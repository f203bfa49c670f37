/** Accepts epoch milliseconds, numeric strings or ISO text; NaN when unreadable. */
export function toMillis(value: string | number | null | undefined): number {
  if (typeof value === "number") return value;
  if (typeof value !== "string" || value === "") return Number.NaN;
  if (/^\d+$/.test(value)) return Number(value);
  return Date.parse(value);
}

/** "刚刚", "{n} 分钟前", "{n} 小时前", "{n} 天前", rounded down. */
export function relativeTime(createdAt: string | number | null | undefined, now: number = Date.now()): string {
  const t = toMillis(createdAt);
  if (!Number.isFinite(t)) return "";
  const seconds = Math.max(0, (now - t) / 1000);
  if (seconds < 60) return "刚刚";
  if (seconds < 3600) return `${Math.floor(seconds / 60)} 分钟前`;
  if (seconds < 86400) return `${Math.floor(seconds / 3600)} 小时前`;
  return `${Math.floor(seconds / 86400)} 天前`;
}
