// Amounts the platform keeps in cents (分), read in yuan.

/** "¥1,234.56" for 123456 cents; integer arithmetic, so no float rounding drift. */
export function yuanFromCents(cents: number): string {
  if (!Number.isFinite(cents)) return "—";
  const whole = Math.round(cents);
  const sign = whole < 0 ? "-" : "";
  const abs = Math.abs(whole);
  const yuan = Math.floor(abs / 100).toLocaleString("zh-CN");
  const fen = String(abs % 100).padStart(2, "0");
  return `${sign}¥${yuan}.${fen}`;
}
