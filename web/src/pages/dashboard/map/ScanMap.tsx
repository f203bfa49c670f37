import { Chip, Skeleton } from "@heroui/react";
import { ChevronRight, MapPinned } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { GeoBucket } from "../../../api/reports";
import { Card, StateView, errorText } from "../../../kit";
import { countryDisplayName, type DayRangeLike } from "../logic";
import type { MapLevel, MapTheme, MapView } from "./mapChart";
import { useChartModule, useScanMap, type MapTarget } from "./useScanMap";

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
            <span>{failed ? "—" : `共 ${sum.toLocaleString("zh-CN")} 次`}</span>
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
 * The one ECharts instance of the map: created once its chunk is in, given a
 * new option per level (not merged), resized with its box and disposed when
 * the page closes. A view comes only once its outline is registered.
 */
function MapCanvas({ view, onPick }: { view: MapView | null; onPick: (level: MapLevel, b: GeoBucket) => void }) {
  const box = useRef<HTMLDivElement>(null);
  const mod = useChartModule();
  const [chart, setChart] = useState<import("echarts/core").ECharts | null>(null);
  const viewRef = useRef<MapView | null>(view);
  const pick = useRef(onPick);
  const [painted, setPainted] = useState<string>("");
  const theme = useDocumentTheme();

  useEffect(() => {
    pick.current = onPick;
    viewRef.current = view;
  });

  useEffect(() => {
    const el = box.current;
    if (!mod || !el) return;
    const c = mod.echarts.init(el, undefined, { renderer: "canvas" });
    c.on("click", (p) => {
      const v = viewRef.current;
      const code = (p.data as { code?: string } | undefined)?.code;
      if (!v || !code || v.level === "city") return;
      const b = v.buckets.find((x) => x.code === code);
      if (b) pick.current(v.level, b);
    });
    c.on("finished", () => {
      el.dataset.painted = el.dataset.pending ?? "";
    });
    const observer = new ResizeObserver(() => c.resize());
    observer.observe(el);
    setChart(c);
    return () => {
      observer.disconnect();
      c.dispose();
      setChart(null);
    };
  }, [mod]);

  useEffect(() => {
    if (!mod || !chart || !view) return;
    const key = `${view.level}:${view.country ?? ""}:${view.buckets.length}:${theme}`;
    if (box.current) box.current.dataset.pending = key;
    chart.setOption(mod.mapOption(view, theme), { notMerge: true });
    setPainted(key);
  }, [mod, chart, view, theme]);

  return (
    <div
      ref={box}
      className="absolute inset-0"
      data-testid="scan-map"
      data-level={painted.split(":")[0] ?? ""}
      data-theme={painted.split(":")[3] ?? ""}
    />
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
