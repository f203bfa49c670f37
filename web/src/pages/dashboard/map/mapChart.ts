// The scan map's ECharts side, in its own chunk: the chart modules, the
// outlines (each loaded on first use and kept while the console runs) and
// the option for one drill level.
import { EffectScatterChart, MapChart } from "echarts/charts";
import { GeoComponent, TooltipComponent, VisualMapContinuousComponent } from "echarts/components";
import * as echarts from "echarts/core";
import { CanvasRenderer } from "echarts/renderers";
import type { GeoBucket } from "../../../api/reports";
import { BUBBLE_COLOR, bubbleSize, countryDisplayName, grouped, mapCountryName, mapFor } from "../logic";
import { CN_REGIONS } from "@contract/regions.ts";
import { PALETTES, type MapTheme } from "./palettes";

// Only the continuous legend is used: the piecewise one stays out of the chunk.
echarts.use([
  MapChart,
  EffectScatterChart,
  GeoComponent,
  TooltipComponent,
  VisualMapContinuousComponent,
  CanvasRenderer,
]);

export type MapName = "world" | "US" | "CN";

const OUTLINES: Record<MapName, () => Promise<{ default: unknown }>> = {
  world: () => import("../geo/world.json"),
  US: () => import("../geo/us.json"),
  CN: () => import("../geo/cn.json"),
};

// Alaska, Hawaii and Puerto Rico moved next to the lower 48 so the country fills its box.
const US_INSETS = {
  "US-AK": { left: -131, top: 25, width: 15 },
  "US-HI": { left: -111, top: 27, width: 5 },
  "US-PR": { left: -76, top: 26, width: 2 },
};

// Under the name "china" the chart adds the South China Sea islands inset and the Diaoyu
// islands to the outline, as maps published in China must show them.
const CHART_MAP: Record<MapName, string> = { world: "world", US: "US", CN: "china" };

// The China outline names provinces in Chinese; the platform's region codes are ISO 3166-2.
export { CN_REGIONS };

const loaded = new Map<MapName, Promise<void>>();

export function loadOutline(name: MapName): Promise<void> {
  let p = loaded.get(name);
  if (!p) {
    p = OUTLINES[name]().then((m) => {
      echarts.registerMap(CHART_MAP[name], m.default as never, name === "US" ? (US_INSETS as never) : undefined);
    });
    // A failed load may be tried again on the next visit.
    p.catch(() => loaded.delete(name));
    loaded.set(name, p);
  }
  return p;
}

export type MapLevel = "country" | "region" | "city";

export interface MapView {
  level: MapLevel;
  country?: string;
  buckets: GeoBucket[];
}

export type { MapTheme };

// The outline uses the whole box (the legend sits over the sea at the bottom left).
const BOX = { left: 8, right: 8, top: 8, bottom: 8 };

interface AreaDatum {
  name: string;
  value: number;
  code: string;
  display: string;
}

function escapeHtml(s: string): string {
  return s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** The chart option of one level; applied with notMerge so levels never mix. */
export function mapOption(view: MapView, theme: MapTheme = "light"): echarts.EChartsCoreOption {
  const name = mapFor(view.level, view.country);
  const map = CHART_MAP[name];
  const palette = PALETTES[theme];
  const area = palette.area;
  const hover = { itemStyle: { areaColor: palette.hover }, label: { show: false } };
  const max = Math.max(1, ...view.buckets.map((b) => b.count));
  const nameMap = name === "CN" ? CN_REGIONS : undefined;
  const tooltip = {
    trigger: "item",
    ...palette.tooltip,
    formatter: (p: { data?: { display?: string; value?: number | number[]; count?: number }; name: string }) => {
      const d = p.data;
      const count = d?.count ?? (typeof d?.value === "number" ? d.value : 0);
      return `${escapeHtml(d?.display ?? p.name)}<br/>${count} 次扫码`;
    },
  };

  if (view.level === "city") {
    return {
      backgroundColor: "transparent",
      tooltip,
      geo: { map, nameMap, roam: true, ...BOX, itemStyle: area, emphasis: hover, label: { show: false } },
      series: [
        {
          type: "effectScatter",
          coordinateSystem: "geo",
          rippleEffect: { scale: 2.2, brushType: "stroke" },
          itemStyle: { color: BUBBLE_COLOR },
          data: view.buckets
            .filter((b) => typeof b.lat === "number" && typeof b.lon === "number")
            .map((b) => ({
              name: b.name,
              value: [b.lon, b.lat, b.count],
              count: b.count,
              display: b.name,
              code: b.code,
            })),
          symbolSize: (value: number[]) => bubbleSize(value[2] ?? 0, max),
        },
      ],
    };
  }

  // A country without an outline of its own: the world, empty, no legend.
  const emptyWorld = view.level === "region" && name === "world";
  const data: AreaDatum[] = emptyWorld
    ? []
    : view.buckets.map((b) =>
        view.level === "country"
          ? { name: mapCountryName(b.code), value: b.count, code: b.code, display: countryDisplayName(b.code, b.name) }
          : { name: b.code, value: b.count, code: b.code, display: b.name },
      );
  return {
    backgroundColor: "transparent",
    tooltip,
    ...(emptyWorld
      ? {}
      : {
          visualMap: {
            type: "continuous",
            min: 0,
            max,
            left: 8,
            bottom: 8,
            calculable: false,
            itemHeight: 90,
            // The two ends of the scale, in numbers.
            text: [grouped(max), "0"],
            textGap: 6,
            textStyle: { color: palette.text, fontSize: 11 },
            inRange: { color: palette.legend },
          },
        }),
    series: [
      {
        type: "map",
        map,
        nameMap,
        roam: true,
        ...BOX,
        itemStyle: area,
        emphasis: hover,
        select: { disabled: true },
        label: { show: false },
        data,
      },
    ],
  };
}

export { echarts };
