import { describe, expect, it } from "vitest";
import cn from "../geo/cn.json";
import { CN_REGIONS, mapOption, type MapView } from "./mapChart";

type Series = { map: string; nameMap?: Record<string, string>; data: Array<{ name: string }> };
type Option = { series: Series[]; visualMap?: { text: string[]; inRange: { color: string[] } } };

const region: MapView = {
  level: "region",
  country: "CN",
  buckets: [
    { code: "CN-ZJ", name: "浙江", count: 1234 },
    { code: "CN-TW", name: "台湾", count: 2 },
  ],
};

describe("scan map option", () => {
  it("draws China under the chart's own China name, each province matched to the platform's code", () => {
    const option = mapOption(region) as unknown as Option;
    const series = option.series[0]!;
    // Under this name the chart adds the South China Sea islands inset.
    expect(series.map).toBe("china");
    const names = cn.features.map((f) => f.properties.name);
    expect(names).toHaveLength(34);
    for (const name of names) expect(series.nameMap?.[name], name).toMatch(/^CN-[A-Z]{2}$/);
    expect(new Set(Object.values(CN_REGIONS)).size).toBe(34);
    expect(series.data.map((d) => d.name)).toEqual(["CN-ZJ", "CN-TW"]);
  });

  it.each([
    ["light", "#fce7f3"],
    ["dark", "#4a2236"],
  ] as const)("the %s legend shows its range in numbers", (theme, low) => {
    const option = mapOption(region, theme) as unknown as Option;
    expect(option.visualMap?.text).toEqual(["1,234", "0"]);
    expect(option.visualMap?.inRange.color[0]).toBe(low);
  });
});
