// The scan map's ECharts side, in its own chunk: the chart modules, the
// outlines (each loaded on first use and kept while the console runs) and
// the option for one drill level.
import { EffectScatterChart, MapChart } from "echarts/charts";
import { GeoComponent, TooltipComponent, VisualMapComponent } from "echarts/components";
import * as echarts from "echarts/core";
import { CanvasRenderer } from "echarts/renderers";
import type { GeoBucket } from "../../../api/reports";
import { BUBBLE_COLOR, bubbleSize, countryDisplayName, mapCountryName, mapFor } from "../logic";

echarts.use([MapChart, EffectScatterChart, GeoComponent, TooltipComponent, VisualMapComponent, CanvasRenderer]);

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

const loaded = new Map<MapName, Promise<void>>();

export function loadOutline(name: MapName): Promise<void> {
  let p = loaded.get(name);
  if (!p) {
    p = OUTLINES[name]().then((m) => {
      echarts.registerMap(name, m.default as never, name === "US" ? (US_INSETS as never) : undefined);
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

const LEGEND_COLORS = ["#fce7f3", "#f9a8d4", "#ec4899", "#be185d"];
const AREA = { areaColor: "#f1f5f9", borderColor: "#e2e8f0", borderWidth: 0.6 };
const HOVER = { itemStyle: { areaColor: "#f472b6" }, label: { show: false } };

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
export function mapOption(view: MapView): echarts.EChartsCoreOption {
  const map = mapFor(view.level, view.country);
  const max = Math.max(1, ...view.buckets.map((b) => b.count));
  const tooltip = {
    trigger: "item",
    formatter: (p: { data?: { display?: string; value?: number | number[]; count?: number }; name: string }) => {
      const d = p.data;
      const count = d?.count ?? (typeof d?.value === "number" ? d.value : 0);
      return `${escapeHtml(d?.display ?? p.name)}<br/>${count} 次扫码`;
    },
  };

  if (view.level === "city") {
    return {
      tooltip,
      geo: { map, roam: true, itemStyle: AREA, emphasis: HOVER, label: { show: false } },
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
  const emptyWorld = view.level === "region" && map === "world";
  const data: AreaDatum[] = emptyWorld
    ? []
    : view.buckets.map((b) =>
        view.level === "country"
          ? { name: mapCountryName(b.code), value: b.count, code: b.code, display: countryDisplayName(b.code, b.name) }
          : { name: b.code, value: b.count, code: b.code, display: b.name },
      );
  return {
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
            inRange: { color: LEGEND_COLORS },
          },
        }),
    series: [
      {
        type: "map",
        map,
        roam: true,
        itemStyle: AREA,
        emphasis: HOVER,
        select: { disabled: true },
        label: { show: false },
        data,
      },
    ],
  };
}

export { echarts };
