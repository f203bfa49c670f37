import { describe, expect, it } from "vitest";
import { channelName, countryName } from "./enumLabels";

describe("platform value labels", () => {
  it.each([
    ["wechat", "微信"],
    ["dtc_store", "独立站"],
    ["none", "直接"],
    ["carrier_pigeon", "carrier_pigeon"],
    ["toString", "toString"],
  ])("channel %s reads %s", (raw, label) => expect(channelName(raw)).toBe(label));

  it.each([
    ["CN", "中国"],
    ["jp", "日本"],
    [" DE ", "德国"],
    ["HK", "中国香港"],
    ["XY", "XY"],
    ["CHN", "CHN"],
    ["", ""],
  ])("country %j reads %j", (raw, label) => expect(countryName(raw)).toBe(label));
});
