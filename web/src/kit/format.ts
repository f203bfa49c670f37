// How pages print platform values: times in local zh-CN form (24-hour), counts
// and rates, and any other value in one generic readable form.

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

// What `toLocaleString("zh-CN", { hour12: false })` prints, with one formatter
// for all calls (that call builds a new one each time). Made on first use: the
// first date formatter of a page load is costly, and the sign-in screen has none.
let localTimeFormat: Intl.DateTimeFormat | null = null;
const LOCAL_TIME = () =>
  (localTimeFormat ??= new Intl.DateTimeFormat("zh-CN", {
    hour12: false,
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
  }));

/**
 * A timestamp (epoch milliseconds, also as digits in a string, or a date text)
 * in the short zh-CN form with a 24-hour clock; an unreadable one as it came.
 */
export function localTime(ts: number | string): string {
  const d = new Date(typeof ts === "string" && /^\d+$/.test(ts) ? Number(ts) : ts);
  return Number.isNaN(d.getTime()) ? String(ts) : LOCAL_TIME().format(d);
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

/** Whole numbers with grouped thousands ("12,345"); "—" when absent. */
export function formatCount(n: number | undefined | null): string {
  return typeof n === "number" && Number.isFinite(n) ? n.toLocaleString("en-US") : EMPTY;
}

/** A rate 0..1 as a rounded percentage; "—" when absent. */
export function formatRate(rate: number | undefined | null): string {
  return typeof rate === "number" && Number.isFinite(rate) ? `${Math.round(rate * 100)}%` : EMPTY;
}

/**
 * The message of a failure as the pages show it: the readable text a request
 * client put on the error (the platform's own message, or the connection
 * notice), else the error's own text.
 */
export function errorText(error: unknown): string {
  if (!(error instanceof Error)) return String(error);
  const readable = (error as { readable?: unknown }).readable;
  return typeof readable === "string" && readable ? readable : error.message;
}
