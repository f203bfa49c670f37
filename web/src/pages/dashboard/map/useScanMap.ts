// Queries of the scan map: the geo answer of the chosen level, the chart
// module and the outlines (both kept while the console runs).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";
import { reportQueries, type GeoBucket, type GeoQuery } from "../../../api/reports";
import { countryDisplayName, mapFor, type DayRangeLike } from "../logic";
import type { MapLevel, MapName, MapView } from "./mapChart";
import { loadWorld, loadedWorld } from "./worldMap";

/** Where the drill-down stands: a level and, below countries, the chosen country and region. */
export type MapTarget =
  | { level: "country" }
  | { level: "region"; country: string; countryName: string }
  | { level: "city"; country: string; countryName: string; region: string; regionName: string };

function geoQueryOf(target: MapTarget, range: DayRangeLike): GeoQuery {
  const days = { from: range.from, to: range.to };
  if (target.level === "country") return { level: target.level, ...days };
  if (target.level === "region") return { level: target.level, country: target.country, ...days };
  return { level: target.level, country: target.country, region: target.region, ...days };
}

const NO_BUCKETS: GeoBucket[] = [];

export function useScanMap(range: DayRangeLike) {
  const [target, setTarget] = useState<MapTarget>({ level: "country" });
  // The world's answer is started by the page (see useSideLoads): not asked again when the card mounts.
  const geo = useQuery({ ...reportQueries.geo(geoQueryOf(target, range)), refetchOnMount: false, retryOnMount: false });
  const loading = geo.isPending;
  // A failed level is no level at all: the map and list show the failure, not zero scans.
  const failed = geo.isError ? geo.error : null;
  const buckets = geo.isError ? NO_BUCKETS : (geo.data?.buckets ?? NO_BUCKETS);

  const country = target.level === "country" ? undefined : target.country;
  // The outline depends on the level only: it loads beside the level's answer, not after it.
  // The world (bubbles aside) is drawn by the page's own canvas; other maps by the chart.
  const ownWorld = drawsOwnWorld(target.level, country);
  const worldReady = useWorldOutline(ownWorld) !== undefined;
  const chartReady = useOutline(mapFor(target.level, country), !ownWorld);
  const outlineReady = ownWorld ? worldReady : chartReady;

  // Nothing new to draw while the level or its outline loads: the map keeps its picture under the skeleton.
  const view: MapView | null = useMemo(
    () => (loading || failed || !outlineReady ? null : { level: target.level, country, buckets }),
    [loading, failed, outlineReady, target.level, country, buckets],
  );

  const drill = useCallback((level: MapLevel, b: GeoBucket) => {
    setTarget((t) => {
      if (level === "country" && t.level === "country") {
        return { level: "region", country: b.code, countryName: countryDisplayName(b.code, b.name) };
      }
      if (level === "region" && t.level === "region") {
        return { level: "city", country: t.country, countryName: t.countryName, region: b.code, regionName: b.name };
      }
      return t; // city entries and clicks on a level already left do nothing
    });
  }, []);

  const retry = useCallback(() => void geo.refetch(), [geo]);
  return { target, setTarget, loading, buckets, view, drill, failed, retry };
}

/** Whether a level is drawn on the page's own world canvas (not by the chart). */
export function drawsOwnWorld(level: MapLevel, country?: string): boolean {
  return level !== "city" && mapFor(level, country) === "world";
}

// Loaded on first use and kept: none changes while the console runs.
const chartModule = () =>
  queryOptions({
    queryKey: ["dashboard-map", "module"],
    queryFn: () => import("./mapChart"),
    staleTime: Infinity,
    gcTime: Infinity,
  });

const outline = (name: MapName) =>
  queryOptions({
    queryKey: ["dashboard-map", "outline", name],
    queryFn: async () => {
      const m = await import("./mapChart");
      await m.loadOutline(name);
      return name;
    },
    staleTime: Infinity,
    gcTime: Infinity,
  });

const worldOutline = () =>
  queryOptions({
    queryKey: ["dashboard-map", "world"],
    queryFn: loadWorld,
    // Loaded as the page's chunk is evaluated: usually in before the page first renders.
    initialData: loadedWorld,
    staleTime: Infinity,
    gcTime: Infinity,
  });

/** The chart module, once its chunk is in (loaded once a level needs it). */
export function useChartModule(needed: boolean) {
  return useQuery({ ...chartModule(), enabled: needed }).data;
}

/** The decoded world outline of the page's canvas, once loaded. */
export function useWorldOutline(needed = true) {
  return useQuery({ ...worldOutline(), enabled: needed }).data;
}

/** Whether the outline `name` is registered with the chart (false while it loads or after a failure). */
function useOutline(name: MapName, needed: boolean) {
  return useQuery({ ...outline(name), enabled: needed }).isSuccess;
}
