// The place and device of a scan as the code pages print them; times, counts
// and other values use the kit's shared formats.
import { countryName } from "../../../kit/enumLabels";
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

function pickParts(
  value: unknown,
  groups: string[][],
  separator: string,
  name: (part: string, group: number) => string = (part) => part,
): string {
  if (!isPlainObject(value)) return formatValue(value);
  const parts = groups
    .map((keys, i) => {
      const part = firstText(value, keys);
      return part === undefined ? undefined : name(part, i);
    })
    .filter((p): p is string => p !== undefined);
  return parts.length ? parts.join(separator) : formatValue(value);
}

const PLACE_KEYS = [["country", "countryName", "cc"], ["region", "province", "state"], ["city"]];

/** Place of a scan: country (a country code by its name), region, city (each the first present of its keys) joined by "·". */
export function placeOf(geo: unknown): string {
  return pickParts(geo, PLACE_KEYS, "·", (part, group) => (group === 0 ? countryName(part) : part));
}

/** The place as the platform gave it (the tooltip beside `placeOf`). */
export function rawPlaceOf(geo: unknown): string {
  return pickParts(geo, PLACE_KEYS, "·");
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
