// Labels of platform values shown across the pages (channels, countries);
// the raw value belongs in a tooltip beside the label.
import { CHANNEL_LABELS } from "@contract/channels.ts";

export { CHANNEL_LABELS };

/** A channel's label; an unknown channel as it came. */
export function channelName(channel: string): string {
  return Object.prototype.hasOwnProperty.call(CHANNEL_LABELS, channel) ? CHANNEL_LABELS[channel]! : channel;
}

const ZH_REGION_OVERRIDES: Record<string, string> = { TW: "中国台湾", HK: "中国香港", MO: "中国澳门" };

/** The Chinese name of a two-letter country or region code; anything else as it came. */
export function countryName(code: string): string {
  const upper = code.trim().toUpperCase();
  if (!/^[A-Z]{2}$/.test(upper)) return code;
  const fixed = ZH_REGION_OVERRIDES[upper];
  if (fixed) return fixed;
  try {
    const name = new Intl.DisplayNames(["zh-CN"], { type: "region" }).of(upper);
    return name && name !== upper ? name : code;
  } catch {
    return code; // not a region code the runtime knows
  }
}
