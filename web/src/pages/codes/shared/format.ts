// The place and device of a scan as the code pages print them; times, counts
// and other values use the kit's shared formats.
import { formatValue, isPlainObject } from "../../../kit/format";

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
  return pickParts(
    device,
    [
      ["os", "platform"],
      ["browser", "ua"],
      ["model", "device"],
    ],
    " · ",
  );
}
