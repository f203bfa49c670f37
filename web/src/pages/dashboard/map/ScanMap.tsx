import { Chip, Skeleton } from "@heroui/react";
import { ChevronRight, MapPinned } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { getGeo, type GeoBucket } from "../../../api/reports";
import { Card } from "../../../kit";
import { countryDisplayName, latestGuard, mapFor, type DayRangeLike } from "../logic";
import type { MapLevel, MapView } from "./mapChart";

type MapChartModule = typeof import("./mapChart");

/** Where the drill-down stands: a level and, below countries, the chosen country and region. */
export type MapTarget =
  | { level: "country" }
  | { level: "region"; country: string; countryName: string }
  | { level: "city"; country: string; countryName: string; region: string; regionName: string };

const HINTS: Record<MapLevel, string> = {
  country: "点击国家下钻到省/州",
  region: "点击省/州下钻到城市",
  city: "城市级(气泡=扫码量)",
};
const LIST_TITLES: Record<MapLevel, string> = { country: "Top 国家", region: "Top 省/州", city: "Top 城市" };
const TOP = 30;

function crumbsOf(target: MapTarget): Array<{ label: string; target: MapTarget }> {
  const out: Array<{ label: string; target: MapTarget }> = [{ label: "全球", target: { level: "country" } }];
  if (target.level !== "country") {
    out.push({
      label: target.countryName,
      target: { level: "region", country: target.country, countryName: target.countryName },
    });
  }
  if (target.level === "city") out.push({ label: target.regionName, target });
  return out;
}

/** The bucket's name as the list shows it (countries in Chinese). */
const bucketName = (level: MapLevel, b: GeoBucket) =>
  level === "country" ? countryDisplayName(b.code, b.name) : b.name;

export function ScanMap({ range }: { range: DayRangeLike }) {
  const [target, setTarget] = useState<MapTarget>({ level: "country" });
  // What is drawn: a target and its own answer, always set together.
  const [shown, setShown] = useState<{ target: MapTarget; buckets: GeoBucket[] } | null>(null);
  const [loading, setLoading] = useState(true);
  const guard = useRef(latestGuard());

  useEffect(() => {
    const id = guard.current.next();
    const ctrl = new AbortController();
    setLoading(true);
    const query =
      target.level === "country"
        ? { level: target.level }
        : target.level === "region"
          ? { level: target.level, country: target.country }
          : { level: target.level, country: target.country, region: target.region };
    getGeo({ ...query, from: range.from, to: range.to }, ctrl.signal)
      .then((a) => (Array.isArray(a?.buckets) ? a.buckets : []))
      .catch(() => [] as GeoBucket[]) // a failure shows as an empty level
      .then((buckets) => {
        if (!guard.current.isCurrent(id)) return;
        setShown({ target, buckets });
        setLoading(false);
      });
    return () => ctrl.abort();
  }, [target, range.from, range.to]);

  const drill = useCallback((level: MapLevel, b: GeoBucket) => {
    setTarget((t) => {
      if (level === "country" && t.level === "country") {
        return { level: "region", country: b.code, countryName: countryDisplayName(b.code, b.name) };
      }
      if (level === "region" && t.level === "region") {
        return { level: "city", country: t.country, countryName: t.countryName, region: b.code, regionName: b.name };
      }
      return t; // city entries and stale clicks do nothing
    });
  }, []);

  const level = shown?.target.level ?? target.level;
  const buckets = shown?.buckets ?? [];
  const top = buckets.slice(0, TOP);
  const sum = buckets.reduce((n, b) => n + b.count, 0);
  const view: MapView | null = useMemo(
    () =>
      shown
        ? {
            level: shown.target.level,
            country: shown.target.level === "country" ? undefined : shown.target.country,
            buckets: shown.buckets,
          }
        : null,
    [shown],
  );

  return (
    <Card
      title="扫码热点地图"
      icon={<MapPinned size={16} />}
      className="lg:col-span-2"
      actions={<span className="text-xs text-default-500">{HINTS[target.level]}</span>}
    >
      <nav aria-label="地图层级" className="mb-3 flex flex-wrap items-center gap-1 text-sm">
        {crumbsOf(target).map((c, i, all) => (
          <span key={c.label + i} className="flex items-center gap-1">
            {i > 0 ? <ChevronRight size={14} className="text-default-500" /> : null}
            {i < all.length - 1 ? (
              <button type="button" className="text-primary hover:underline" onClick={() => setTarget(c.target)}>
                {c.label}
              </button>
            ) : (
              <span aria-current="location" className="font-medium text-foreground">
                {c.label}
              </span>
            )}
          </span>
        ))}
      </nav>
      <div className="grid gap-4 md:grid-cols-3" style={{ height: 540 - 90 }}>
        <div className="relative md:col-span-2">
          <MapCanvas view={view} onPick={drill} />
          {loading ? <Skeleton className="absolute inset-0 rounded-lg" data-testid="map-skeleton" /> : null}
        </div>
        <div className="relative flex min-h-0 flex-col">
          <div className="mb-2 flex items-center justify-between text-xs text-default-500">
            <span className="font-medium text-foreground">{LIST_TITLES[level]}</span>
            <span>共 {sum.toLocaleString("zh-CN")} 次</span>
          </div>
          {top.length === 0 && !loading ? (
            <div className="flex flex-1 flex-col items-center justify-center gap-1 text-center text-sm text-default-500">
              <div className="font-medium text-foreground">暂无该层级扫码数据。</div>
              <div className="text-xs">有人扫码后将实时出现在地图上。</div>
            </div>
          ) : (
            <ol aria-label={LIST_TITLES[level]} className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto pr-1">
              {top.map((b, i) => {
                const body = (
                  <>
                    <span className="w-5 shrink-0 text-right font-mono text-xs text-default-500">{i + 1}</span>
                    <span className="min-w-0 flex-1 truncate text-left">{bucketName(level, b)}</span>
                    <Chip size="sm" variant={i === 0 ? "solid" : "flat"} color={i === 0 ? "primary" : "default"}>
                      {b.count.toLocaleString("zh-CN")}
                    </Chip>
                  </>
                );
                return (
                  <li key={b.code}>
                    {level === "city" ? (
                      <div className="flex items-center gap-2 rounded-md px-2 py-1 text-sm">{body}</div>
                    ) : (
                      <button
                        type="button"
                        className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-sm hover:bg-default-100"
                        onClick={() => drill(level, b)}
                      >
                        {body}
                      </button>
                    )}
                  </li>
                );
              })}
            </ol>
          )}
          {loading ? <Skeleton className="absolute inset-0 rounded-lg" /> : null}
        </div>
      </div>
    </Card>
  );
}

/**
 * The one ECharts instance of the map: created once, given a new option per
 * level (not merged), resized with its box and disposed when the page closes.
 */
function MapCanvas({ view, onPick }: { view: MapView | null; onPick: (level: MapLevel, b: GeoBucket) => void }) {
  const box = useRef<HTMLDivElement>(null);
  const chart = useRef<import("echarts/core").ECharts | null>(null);
  const mod = useRef<MapChartModule | null>(null);
  const viewRef = useRef<MapView | null>(view);
  const pick = useRef(onPick);
  pick.current = onPick;
  const [ready, setReady] = useState(false);
  const [painted, setPainted] = useState<string>("");
  const drawSeq = useRef(latestGuard());

  useEffect(() => {
    let gone = false;
    let observer: ResizeObserver | undefined;
    void import("./mapChart").then((m) => {
      if (gone || !box.current) return;
      mod.current = m;
      const c = m.echarts.init(box.current, undefined, { renderer: "canvas" });
      chart.current = c;
      c.on("click", (p) => {
        const v = viewRef.current;
        const code = (p.data as { code?: string } | undefined)?.code;
        if (!v || !code || v.level === "city") return;
        const b = v.buckets.find((x) => x.code === code);
        if (b) pick.current(v.level, b);
      });
      c.on("finished", () => {
        if (box.current) box.current.dataset.painted = box.current.dataset.pending ?? "";
      });
      observer = new ResizeObserver(() => c.resize());
      observer.observe(box.current);
      setReady(true);
    });
    return () => {
      gone = true;
      observer?.disconnect();
      chart.current?.dispose();
      chart.current = null;
    };
  }, []);

  useEffect(() => {
    viewRef.current = view;
    const m = mod.current;
    const c = chart.current;
    if (!ready || !m || !c || !view) return;
    const id = drawSeq.current.next();
    void m
      .loadOutline(mapFor(view.level, view.country))
      .then(() => {
        // A later level may have been chosen while this outline loaded.
        if (!drawSeq.current.isCurrent(id) || chart.current !== c) return;
        const key = `${view.level}:${view.country ?? ""}:${view.buckets.length}`;
        if (box.current) box.current.dataset.pending = key;
        c.setOption(m.mapOption(view), { notMerge: true });
        setPainted(key);
      })
      .catch(() => undefined);
  }, [view, ready]);

  return <div ref={box} className="h-full w-full" data-testid="scan-map" data-level={painted.split(":")[0] ?? ""} />;
}
