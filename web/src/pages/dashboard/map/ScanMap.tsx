import { Chip, Skeleton } from "@heroui/react";
import { ChevronRight, MapPinned } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { GeoBucket } from "../../../api/reports";
import { Card, StateView, errorText } from "../../../kit";
import { countryDisplayName, grouped, type DayRangeLike } from "../logic";
import type { MapLevel, MapTheme, MapView } from "./mapChart";
import { drawsOwnWorld, useChartModule, useScanMap, useWorldOutline, type MapTarget } from "./useScanMap";
import { WorldCanvas, worldPicture } from "./worldMap";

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
  const { target, setTarget, loading, buckets, view, drill, failed, retry } = useScanMap(range);
  const level = target.level;
  const top = buckets.slice(0, TOP);
  const sum = buckets.reduce((n, b) => n + b.count, 0);

  return (
    <Card
      title="扫码热点地图"
      icon={<MapPinned size={16} />}
      className="lg:col-span-2"
      fill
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
      <div className="grid min-h-[450px] flex-1 gap-4 md:grid-cols-[minmax(0,1fr)_15rem]">
        <div className="relative min-h-[320px]">
          <MapCanvas view={view} onPick={drill} />
          {loading ? <Skeleton className="absolute inset-0 rounded-lg" data-testid="map-skeleton" /> : null}
        </div>
        <div className="relative flex min-h-0 flex-col">
          <div className="mb-2 flex items-center justify-between text-xs text-default-500">
            <span className="font-medium text-foreground">{LIST_TITLES[level]}</span>
            <span>{failed ? "—" : `共 ${grouped(sum)} 次`}</span>
          </div>
          {failed ? (
            <StateView state="error" errorMessage={errorText(failed)} onRetry={retry} />
          ) : top.length === 0 && !loading ? (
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
                      {grouped(b.count)}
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

type Layer = "world" | "chart";

/**
 * The map's two layers: the page's own world canvas (the world level, and the
 * empty world of a country without an outline) and one ECharts instance for
 * the other maps, created once a level needs it. Each gets a new picture per
 * level (zoom and pan start over), follows its box's size and is disposed when
 * the page closes. A view comes only once its outline is in; the layer of the
 * last drawn view is the one shown (the other keeps its place, hidden).
 */
function MapCanvas({ view, onPick }: { view: MapView | null; onPick: (level: MapLevel, b: GeoBucket) => void }) {
  const box = useRef<HTMLDivElement>(null);
  const worldBox = useRef<HTMLDivElement>(null);
  const chartBox = useRef<HTMLDivElement>(null);
  const layer: Layer | null = view ? (drawsOwnWorld(view.level, view.country) ? "world" : "chart") : null;
  const world = useWorldOutline(layer === "world");
  const mod = useChartModule(layer === "chart");
  const [chart, setChart] = useState<import("echarts/core").ECharts | null>(null);
  const worldMap = useRef<WorldCanvas | null>(null);
  const viewRef = useRef<MapView | null>(view);
  const pick = useRef(onPick);
  const theme = useDocumentTheme();

  useEffect(() => {
    pick.current = onPick;
    viewRef.current = view;
  });

  const pickCode = useCallback((code: string) => {
    const v = viewRef.current;
    if (!v || v.level === "city") return;
    const b = v.buckets.find((x) => x.code === code);
    if (b) pick.current(v.level, b);
  }, []);

  useEffect(() => {
    const el = chartBox.current;
    if (!mod || !el) return;
    const c = mod.echarts.init(el, undefined, { renderer: "canvas" });
    c.on("click", (p) => {
      const code = (p.data as { code?: string } | undefined)?.code;
      if (code) pickCode(code);
    });
    c.on("finished", () => {
      if (box.current) box.current.dataset.painted = box.current.dataset.pending ?? "";
    });
    const observer = new ResizeObserver(() => c.resize());
    observer.observe(el);
    setChart(c);
    return () => {
      observer.disconnect();
      c.dispose();
      setChart(null);
    };
  }, [mod, pickCode]);

  // The world canvas lives as long as the page; it is made when the outline is first in.
  useEffect(
    () => () => {
      worldMap.current?.dispose();
      worldMap.current = null;
    },
    [],
  );

  // Before the frame is painted: a map whose outline and answer are in comes with the rest of the page.
  useLayoutEffect(() => {
    if (!view || !layer || !box.current) return;
    const key = `${view.level}:${view.country ?? ""}:${view.buckets.length}:${theme}`;
    box.current.dataset.pending = key;
    if (layer === "world") {
      const el = worldBox.current;
      if (!world || !el) return;
      worldMap.current ??= new WorldCanvas(el, world, pickCode);
      worldMap.current.show(worldPicture(view.level === "country" ? "country" : "region", view.buckets, theme));
    } else {
      if (!mod || !chart) return;
      chart.setOption(mod.mapOption(view, theme), { notMerge: true });
    }
    // Set here, not rendered: the layer shown and the attributes change with the picture, in the same frame.
    if (worldBox.current) worldBox.current.style.visibility = layer === "world" ? "visible" : "hidden";
    if (chartBox.current) chartBox.current.style.visibility = layer === "chart" ? "visible" : "hidden";
    Object.assign(box.current.dataset, { level: view.level, theme });
    // The world canvas has drawn already (the frame to come shows it); the chart says so when it has.
    if (layer === "world") box.current.dataset.painted = key;
  }, [mod, chart, world, view, layer, theme, pickCode]);

  return (
    <div ref={box} className="absolute inset-0" data-testid="scan-map">
      <div ref={worldBox} className="invisible absolute inset-0" />
      <div ref={chartBox} className="invisible absolute inset-0" />
    </div>
  );
}

const currentTheme = (): MapTheme => (document.documentElement.classList.contains("dark") ? "dark" : "light");

/** The console's resolved theme, followed as the theme switch (or the system) changes it. */
function useDocumentTheme(): MapTheme {
  const [theme, setTheme] = useState<MapTheme>(currentTheme);
  useEffect(() => {
    const observer = new MutationObserver(() => setTheme(currentTheme()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    return () => observer.disconnect();
  }, []);
  return theme;
}
