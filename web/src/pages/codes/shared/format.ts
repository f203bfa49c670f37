// How the code pages print values: times in local zh-CN form (24-hour), any
// platform value in a compact readable form, and the place and device of a scan.

const EMPTY = "—";

/** Local date and time in zh-CN form with a 24-hour clock; "—" when absent or unreadable. */
export function formatTime(value: unknown): string {
  if (value === undefined || value === null || value === "") return EMPTY;
  const date = typeof value === "number" || typeof value === "string" ? new Date(value) : null;
  if (!date || Number.isNaN(date.getTime())) return EMPTY;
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

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function formatInner(value: unknown): string {
  if (value === undefined || value === null || value === "") return EMPTY;
  if (Array.isArray(value)) return value.map(formatInner).join("、");
  if (isPlainObject(value)) {
    const pairs = Object.entries(value).map(([k, v]) => `${k}:${formatInner(v)}`);
    return pairs.length ? `(${pairs.join(",")})` : EMPTY;
  }
  return String(value);
}

/**
 * Generic display of a platform value: nothing → "—"; a list joined by "、";
 * an object as "key:value" pairs joined by " · ", nested objects in
 * parentheses with their pairs joined by ",".
 */
export function formatValue(value: unknown): string {
  if (isPlainObject(value)) {
    const pairs = Object.entries(value).map(([k, v]) => `${k}:${formatInner(v)}`);
    return pairs.length ? pairs.join(" · ") : EMPTY;
  }
  return formatInner(value);
}

function firstText(record: Record<string, unknown>, keys: string[]): string | undefined {
  for (const key of keys) {
    const v = record[key];
    if (v === undefined || v === null) continue;
    const text = String(v).trim();
    if (text) return text;
  }
  return undefined;
}

function pickParts(value: unknown, groups: string[][], separator: string): string {
  if (!isPlainObject(value)) return formatValue(value);
  const parts = groups.map((keys) => firstText(value, keys)).filter((p): p is string => p !== undefined);
  return parts.length ? parts.join(separator) : formatValue(value);
}

/** Place of a scan: country, region, city (each the first present of its keys) joined by "·". */
export function placeOf(geo: unknown): string {
  return pickParts(geo, [["country", "countryName", "cc"], ["region", "province", "state"], ["city"]], "·");
}

/** Device of a scan: system, browser, model (each the first present of its keys) joined by " · ". */
export function deviceOf(device: unknown): string {
  return pickParts(device, [["os", "platform"], ["browser", "ua"], ["model", "device"]], " · ");
}

/** Whole numbers with grouped thousands ("12,345"). */
export function formatCount(n: number | undefined | null): string {
  return typeof n === "number" && Number.isFinite(n) ? n.toLocaleString("en-US") : EMPTY;
}

/** A rate 0..1 as a rounded percentage; "—" when absent. */
export function formatRate(rate: number | undefined | null): string {
  return typeof rate === "number" && Number.isFinite(rate) ? `${Math.round(rate * 100)}%` : EMPTY;
}
