// How the traceability and inspection pages print platform values: times in
// local zh-CN form (24-hour) and any value in the generic readable form.

export const EMPTY = "—";

/** Local date and time in zh-CN form with a 24-hour clock; "—" when absent or unreadable. */
export function formatTime(value: unknown): string {
  if (value === undefined || value === null || value === "") return EMPTY;
  if (typeof value !== "number" && typeof value !== "string") return EMPTY;
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return EMPTY;
  return date.toLocaleString("zh-CN", {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    hour12: false,
  });
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function inner(value: unknown): string {
  if (value === undefined || value === null || value === "") return EMPTY;
  if (Array.isArray(value)) return value.map(inner).join("、");
  if (isPlainObject(value)) {
    const pairs = Object.entries(value).map(([k, v]) => `${k}:${inner(v)}`);
    return pairs.length ? `(${pairs.join(",")})` : EMPTY;
  }
  return String(value);
}

/**
 * Generic form of a value: nothing or "" → "—"; plain values as text; a list
 * joined by "、"; an object as "key:value" pairs joined by " · ", nested
 * objects in parentheses with their pairs joined by ","; an empty object "—".
 */
export function formatValue(value: unknown): string {
  if (isPlainObject(value)) {
    const pairs = Object.entries(value).map(([k, v]) => `${k}:${inner(v)}`);
    return pairs.length ? pairs.join(" · ") : EMPTY;
  }
  return inner(value);
}
