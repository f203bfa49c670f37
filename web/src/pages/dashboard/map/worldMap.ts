// The scan map's world, drawn on a canvas of its own. The world is what every
// visit draws first, and a general chart library spends tens of milliseconds
// building its models and paths on each draw (and its chunk is the largest of
// the page). Here the outline is decoded once into rings and paths kept while
// the console runs; a draw is a fill and a stroke per country. The layout is
// the chart library's for a map given four margins (longitude and latitude
// stretched over the box), so the world looks the same at every level.
import type { GeoBucket } from "../../../api/reports";
import { countryDisplayName, grouped, mapCountryName } from "../logic";
import { PALETTES, type MapTheme } from "./palettes";

// Pure parts (decoding, layout, hit-testing, the legend's scale) are exported
// for tests; `WorldCanvas` does the drawing, the tooltip and the roaming.

/** A country of the outline, in view units: x = longitude, y = −latitude. */
export interface Country {
  name: string;
  code: string;
  /** Rings as flat x, y pairs (outer rings and holes alike: filled and hit even-odd). */
  rings: Float64Array[];
  /** x0, y0, x1, y1 */
  box: [number, number, number, number];
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface WorldOutline {
  countries: Country[];
  bounds: Rect;
}

interface OutlineJson {
  UTF8Encoding?: boolean;
  UTF8Scale?: number;
  features: Array<{
    properties: { name: string; code?: string };
    geometry: { type: string; coordinates: unknown; encodeOffsets?: unknown };
  }>;
}

// The compact encoding of the outline file: per ring, zig-zag coded deltas as
// character pairs from an offset, in 1/scale degrees.
function decodeRing(text: string, offset: [number, number], scale: number): Float64Array {
  const out = new Float64Array(text.length);
  let x = offset[0];
  let y = offset[1];
  for (let i = 0; i < text.length; i += 2) {
    const dx = text.charCodeAt(i) - 64;
    const dy = text.charCodeAt(i + 1) - 64;
    x += (dx >> 1) ^ -(dx & 1);
    y += (dy >> 1) ^ -(dy & 1);
    out[i] = x / scale;
    out[i + 1] = -y / scale;
  }
  return out;
}

const plainRing = (points: number[][]) => {
  const out = new Float64Array(points.length * 2);
  points.forEach(([x, y], i) => {
    out[i * 2] = x ?? 0;
    out[i * 2 + 1] = -(y ?? 0);
  });
  return out;
};

/** The outline file (encoded or plain polygons and multi-polygons) as countries in view units. */
export function decodeOutline(json: OutlineJson): WorldOutline {
  const scale = json.UTF8Scale ?? 1024;
  const countries: Country[] = [];
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const f of json.features) {
    const g = f.geometry;
    if (!g) continue;
    const polygons = (g.type === "Polygon" ? [g.coordinates] : g.type === "MultiPolygon" ? g.coordinates : []) as Array<
      Array<string | number[][]>
    >;
    const offsets = (g.type === "Polygon" ? [g.encodeOffsets] : g.encodeOffsets) as
      Array<Array<[number, number]>> | undefined;
    const rings: Float64Array[] = [];
    polygons.forEach((polygon, p) =>
      polygon.forEach((ring, r) => {
        const decoded =
          typeof ring === "string" ? decodeRing(ring, offsets?.[p]?.[r] ?? [0, 0], scale) : plainRing(ring);
        if (decoded.length >= 6) rings.push(decoded);
      }),
    );
    if (rings.length === 0) continue;
    const box: Country["box"] = [Infinity, Infinity, -Infinity, -Infinity];
    for (const ring of rings) {
      for (let i = 0; i < ring.length; i += 2) {
        const x = ring[i]!;
        const y = ring[i + 1]!;
        if (x < box[0]) box[0] = x;
        if (y < box[1]) box[1] = y;
        if (x > box[2]) box[2] = x;
        if (y > box[3]) box[3] = y;
      }
    }
    x0 = Math.min(x0, box[0]);
    y0 = Math.min(y0, box[1]);
    x1 = Math.max(x1, box[2]);
    y1 = Math.max(y1, box[3]);
    countries.push({ name: f.properties.name, code: f.properties.code ?? "", rings, box });
  }
  return { countries, bounds: { x: x0, y: y0, width: x1 - x0, height: y1 - y0 } };
}

/** view → screen: sx = x × scaleX + dx, sy = y × scaleY + dy (CSS pixels of the box). */
export interface Transform {
  scaleX: number;
  scaleY: number;
  dx: number;
  dy: number;
}

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The outline stretched over the box inside its margins, as the chart lays out a map given all four. */
export function fitView(bounds: Rect, width: number, height: number, box: Box): Transform {
  const scaleX = Math.max(1, width - box.left - box.right) / bounds.width;
  const scaleY = Math.max(1, height - box.top - box.bottom) / bounds.height;
  return { scaleX, scaleY, dx: box.left - bounds.x * scaleX, dy: box.top - bounds.y * scaleY };
}

/** The transform zoomed by `factor` about the screen point (px, py). */
export function zoomAt(t: Transform, factor: number, px: number, py: number): Transform {
  return {
    scaleX: t.scaleX * factor,
    scaleY: t.scaleY * factor,
    dx: px - (px - t.dx) * factor,
    dy: py - (py - t.dy) * factor,
  };
}

export const toView = (t: Transform, sx: number, sy: number): [number, number] => [
  (sx - t.dx) / t.scaleX,
  (sy - t.dy) / t.scaleY,
];

export const toScreen = (t: Transform, x: number, y: number): [number, number] => [
  x * t.scaleX + t.dx,
  y * t.scaleY + t.dy,
];

function inRings(rings: Float64Array[], x: number, y: number): boolean {
  let inside = false;
  for (const ring of rings) {
    const n = ring.length;
    for (let i = 0, j = n - 2; i < n; j = i, i += 2) {
      const xi = ring[i]!;
      const yi = ring[i + 1]!;
      const xj = ring[j]!;
      const yj = ring[j + 1]!;
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
    }
  }
  return inside;
}

/** The country under the view point (x, y), or null over the sea. */
export function countryAt(outline: WorldOutline, x: number, y: number): Country | null {
  for (const c of outline.countries) {
    const [x0, y0, x1, y1] = c.box;
    if (x < x0 || x > x1 || y < y0 || y > y1) continue;
    if (inRings(c.rings, x, y)) return c;
  }
  return null;
}

const hex = (c: string): [number, number, number] => {
  const v = Number.parseInt(c.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
};

/** The legend's colour of `value` on 0…max: linear between evenly spaced stops. */
export function scaleColor(value: number, max: number, stops: readonly string[]): string {
  const t = Math.min(1, Math.max(0, max > 0 ? value / max : 0)) * (stops.length - 1);
  const i = Math.min(stops.length - 2, Math.floor(t));
  const a = hex(stops[i]!);
  const b = hex(stops[i + 1] ?? stops[i]!);
  const f = t - i;
  const mix = (k: number) => Math.round(a[k]! + (b[k]! - a[k]!) * f);
  return `rgb(${mix(0)}, ${mix(1)}, ${mix(2)})`;
}

export interface WorldTheme {
  legend: readonly string[];
  area: { areaColor: string; borderColor: string; borderWidth: number };
  hover: string;
  text: string;
  tooltip: { backgroundColor: string; borderColor: string; textStyle: { color: string } };
}

/** One country's figure: matched to the outline by name. */
export interface WorldDatum {
  name: string;
  value: number;
  code: string;
  display: string;
}

export interface WorldPicture {
  data: WorldDatum[];
  /** The legend's top (at least 1); no legend when null. */
  max: number | null;
  theme: WorldTheme;
  /** A country's name in the interface language, for countries without a figure. */
  displayName: (c: Country) => string;
}

/** The legend's end texts, top and bottom. */
export const legendEnds = (max: number): [string, string] => [grouped(max), "0"];

// Built on the first draw of an outline and kept with it: a later visit draws at once.
const PATHS = new WeakMap<WorldOutline, Path2D[]>();

function pathsOf(outline: WorldOutline): Path2D[] | null {
  if (typeof Path2D === "undefined") return null;
  let paths = PATHS.get(outline);
  if (!paths) {
    paths = outline.countries.map((c) => {
      const p = new Path2D();
      for (const ring of c.rings) {
        p.moveTo(ring[0]!, ring[1]!);
        for (let i = 2; i < ring.length; i += 2) p.lineTo(ring[i]!, ring[i + 1]!);
        p.closePath();
      }
      return p;
    });
    PATHS.set(outline, paths);
  }
  return paths;
}

const LEGEND = { left: 8, bottom: 8, padding: 10, width: 20, height: 90, gap: 6, font: 11 };
const BOX: Box = { left: 8, right: 8, top: 8, bottom: 8 };
const ZOOM_STEP = 1.1;
const ZOOM_LIMITS = [0.5, 40] as const;

/**
 * The world on a canvas in `host`: fill by figure, a continuous legend at the
 * bottom left, the hovered country highlighted with a tooltip, wheel zoom and
 * drag pan, and a click on a country with a figure reported to `onPick`.
 */
export class WorldCanvas {
  readonly canvas: HTMLCanvasElement;
  private readonly tip: HTMLDivElement;
  private readonly tipName: HTMLDivElement;
  private readonly tipCount: HTMLDivElement;
  private readonly ctx: CanvasRenderingContext2D | null;
  private paths: Path2D[] | null = null;
  private width = 0;
  private height = 0;
  private base: Transform | null = null;
  private view: Transform | null = null;
  private picture: WorldPicture | null = null;
  private byName = new Map<string, WorldDatum>();
  private hovered: Country | null = null;
  private drag: { x: number; y: number; moved: boolean } | null = null;
  private readonly off: Array<() => void> = [];
  private readonly sizes: ResizeObserver | null;

  constructor(
    private readonly host: HTMLElement,
    private readonly outline: WorldOutline,
    private readonly onPick: (code: string) => void,
  ) {
    const doc = host.ownerDocument;
    this.canvas = doc.createElement("canvas");
    this.canvas.style.cssText = "position:absolute;inset:0;width:100%;height:100%;";
    this.ctx = this.canvas.getContext("2d");
    this.tip = doc.createElement("div");
    this.tip.setAttribute("role", "tooltip");
    this.tip.style.cssText =
      "position:absolute;left:0;top:0;display:none;pointer-events:none;white-space:nowrap;z-index:1;" +
      "padding:5px 10px;border:1px solid;border-radius:4px;font-size:14px;line-height:1.5;" +
      "box-shadow:1px 2px 10px rgba(0,0,0,0.2);";
    this.tipName = doc.createElement("div");
    this.tipCount = doc.createElement("div");
    this.tip.append(this.tipName, this.tipCount);
    host.append(this.canvas, this.tip);
    this.listen(this.canvas, "mousemove", (e) => this.move(e as MouseEvent));
    this.listen(this.canvas, "mouseleave", () => this.leave());
    this.listen(this.canvas, "mousedown", (e) => this.down(e as MouseEvent));
    this.listen(doc, "mouseup", (e) => this.up(e as MouseEvent));
    this.listen(this.canvas, "wheel", (e) => this.wheel(e as WheelEvent), { passive: false });
    // Follows the host's size (tests without layout call resize themselves).
    const RO = doc.defaultView?.ResizeObserver;
    this.sizes = RO ? new RO(() => this.resize(host.clientWidth, host.clientHeight)) : null;
    this.sizes?.observe(host);
    this.resize(host.clientWidth, host.clientHeight);
  }

  private listen(target: EventTarget, type: string, fn: (e: Event) => void, opts?: AddEventListenerOptions) {
    target.addEventListener(type, fn, opts);
    this.off.push(() => target.removeEventListener(type, fn, opts));
  }

  /** The box's size in CSS pixels; keeps zoom and pan relative to the new fit. */
  resize(width: number, height: number) {
    if (width === this.width && height === this.height) return;
    const next = fitView(this.outline.bounds, width, height, BOX);
    if (this.view && this.base) {
      const zoom = this.view.scaleX / this.base.scaleX;
      const [cx, cy] = toView(this.view, this.width / 2, this.height / 2);
      const fitted = zoomAt(next, zoom, width / 2, height / 2);
      const [sx, sy] = toScreen(fitted, cx, cy);
      this.view = { ...fitted, dx: fitted.dx + width / 2 - sx, dy: fitted.dy + height / 2 - sy };
    } else {
      this.view = next;
    }
    this.base = next;
    this.width = width;
    this.height = height;
    const dpr = this.host.ownerDocument.defaultView?.devicePixelRatio ?? 1;
    this.canvas.width = Math.max(1, Math.round(width * dpr));
    this.canvas.height = Math.max(1, Math.round(height * dpr));
    this.draw();
  }

  /** A new picture: zoom and pan start over, as a new level does. */
  show(picture: WorldPicture) {
    this.picture = picture;
    this.byName = new Map(picture.data.map((d) => [d.name, d]));
    this.view = this.base;
    this.hovered = null;
    this.tip.style.display = "none";
    this.draw();
  }

  /** The current transform (view units → CSS pixels of the box). */
  transform(): Transform | null {
    return this.view;
  }

  dispose() {
    this.sizes?.disconnect();
    for (const f of this.off) f();
    this.canvas.remove();
    this.tip.remove();
  }

  private pathsOf(): Path2D[] | null {
    if (!this.paths) this.paths = pathsOf(this.outline);
    return this.paths;
  }

  private colorOf(c: Country): string {
    const pic = this.picture!;
    const d = this.byName.get(c.name);
    if (c === this.hovered) return pic.theme.hover;
    if (!d || pic.max === null) return pic.theme.area.areaColor;
    return scaleColor(d.value, pic.max, pic.theme.legend);
  }

  private draw() {
    const ctx = this.ctx;
    const t = this.view;
    const pic = this.picture;
    const paths = this.pathsOf();
    if (!ctx || !t || !pic || !paths) return;
    const dpr = this.canvas.width / Math.max(1, this.width);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.setTransform(t.scaleX * dpr, 0, 0, t.scaleY * dpr, t.dx * dpr, t.dy * dpr);
    ctx.lineJoin = "round";
    // Stroke width in screen pixels, whatever the zoom (the x and y scales differ: use their mean).
    ctx.lineWidth = pic.theme.area.borderWidth / Math.sqrt(t.scaleX * t.scaleY);
    ctx.strokeStyle = pic.theme.area.borderColor;
    this.outline.countries.forEach((c, i) => {
      ctx.fillStyle = this.colorOf(c);
      ctx.fill(paths[i]!, "evenodd");
      ctx.stroke(paths[i]!);
    });
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    if (pic.max !== null) this.drawLegend(ctx, pic, pic.max);
  }

  private drawLegend(ctx: CanvasRenderingContext2D, pic: WorldPicture, max: number) {
    const L = LEGEND;
    const [top, bottom] = legendEnds(max);
    ctx.font = `${L.font}px sans-serif`;
    // The bar is centred under its widest end text.
    const x = L.left + L.padding + Math.max(0, ctx.measureText(top).width - L.width) / 2;
    const bottomText = this.height - L.bottom - L.padding;
    const barBottom = bottomText - L.font - L.gap;
    const barTop = barBottom - L.height;
    const gradient = ctx.createLinearGradient(0, barBottom, 0, barTop);
    pic.theme.legend.forEach((c, i, all) => gradient.addColorStop(i / (all.length - 1), c));
    ctx.fillStyle = gradient;
    ctx.fillRect(x, barTop, L.width, L.height);
    ctx.fillStyle = pic.theme.text;
    ctx.textAlign = "center";
    ctx.textBaseline = "bottom";
    ctx.fillText(top, x + L.width / 2, barTop - L.gap);
    ctx.textBaseline = "top";
    ctx.fillText(bottom, x + L.width / 2, barBottom + L.gap);
    // The hovered country's place on the scale.
    const d = this.hovered ? this.byName.get(this.hovered.name) : undefined;
    if (d) {
      const y = barBottom - Math.min(1, d.value / max) * L.height;
      ctx.beginPath();
      ctx.arc(x + L.width / 2, y, 5, 0, Math.PI * 2);
      ctx.fillStyle = scaleColor(d.value, max, pic.theme.legend);
      ctx.fill();
      ctx.lineWidth = 2;
      ctx.strokeStyle = "#ffffff";
      ctx.stroke();
      ctx.fillStyle = pic.theme.text;
      ctx.textAlign = "left";
      ctx.textBaseline = "middle";
      ctx.fillText(String(d.value), x + L.width + L.gap, y);
    }
  }

  private point(e: MouseEvent): [number, number] {
    const r = this.canvas.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  }

  /** The country under the box point (CSS pixels), or null. */
  countryAtPoint(px: number, py: number): Country | null {
    if (!this.view) return null;
    const [x, y] = toView(this.view, px, py);
    return countryAt(this.outline, x, y);
  }

  private move(e: MouseEvent) {
    const [px, py] = this.point(e);
    if (this.drag && e.buttons & 1) {
      const dx = px - this.drag.x;
      const dy = py - this.drag.y;
      if (this.drag.moved || Math.abs(dx) + Math.abs(dy) > 3) {
        this.drag = { x: px, y: py, moved: true };
        if (this.view) this.view = { ...this.view, dx: this.view.dx + dx, dy: this.view.dy + dy };
        this.tip.style.display = "none";
        this.draw();
        return;
      }
    }
    const c = this.countryAtPoint(px, py);
    if (c !== this.hovered) {
      this.hovered = c;
      this.draw();
    }
    this.canvas.style.cursor = c && this.byName.has(c.name) ? "pointer" : "default";
    this.showTip(c, px, py);
  }

  private showTip(c: Country | null, px: number, py: number) {
    const pic = this.picture;
    if (!c || !pic) {
      this.tip.style.display = "none";
      return;
    }
    const d = this.byName.get(c.name);
    this.tipName.textContent = d?.display ?? pic.displayName(c);
    this.tipCount.textContent = `${d?.value ?? 0} 次扫码`;
    const s = this.tip.style;
    s.backgroundColor = pic.theme.tooltip.backgroundColor;
    s.borderColor = pic.theme.tooltip.borderColor;
    s.color = pic.theme.tooltip.textStyle.color;
    s.display = "block";
    // Beside the pointer, on the side with room.
    const w = this.tip.offsetWidth;
    const h = this.tip.offsetHeight;
    const x = px + 20 + w > this.width ? px - 20 - w : px + 20;
    const y = py + 20 + h > this.height ? Math.max(0, py - 20 - h) : py + 20;
    s.transform = `translate(${Math.round(x)}px, ${Math.round(y)}px)`;
  }

  private leave() {
    this.tip.style.display = "none";
    if (this.hovered) {
      this.hovered = null;
      this.draw();
    }
  }

  private down(e: MouseEvent) {
    if (e.button !== 0) return;
    const [x, y] = this.point(e);
    this.drag = { x, y, moved: false };
  }

  private up(e: MouseEvent) {
    const drag = this.drag;
    this.drag = null;
    if (!drag || drag.moved || e.target !== this.canvas) return;
    const [px, py] = this.point(e);
    const c = this.countryAtPoint(px, py);
    const d = c ? this.byName.get(c.name) : undefined;
    if (d) this.onPick(d.code);
  }

  private wheel(e: WheelEvent) {
    if (!this.view || !this.base) return;
    e.preventDefault();
    const [px, py] = this.point(e);
    const zoom = this.view.scaleX / this.base.scaleX;
    const step = e.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP;
    const next = Math.min(ZOOM_LIMITS[1], Math.max(ZOOM_LIMITS[0], zoom * step));
    this.view = zoomAt(this.view, next / zoom, px, py);
    this.draw();
    this.showTip(this.countryAtPoint(px, py), px, py);
  }
}

/**
 * What the world shows at a level: at country level each country's figure
 * (matched by the English name the outline uses) with the legend from 0 to
 * the largest figure (at least 1); at region level, for a country without an
 * outline of its own, the world empty and without legend.
 */
export function worldPicture(level: "country" | "region", buckets: GeoBucket[], theme: MapTheme): WorldPicture {
  const empty = level !== "country";
  return {
    data: empty
      ? []
      : buckets.map((b) => ({
          name: mapCountryName(b.code),
          value: b.count,
          code: b.code,
          display: countryDisplayName(b.code, b.name),
        })),
    max: empty ? null : Math.max(1, ...buckets.map((b) => b.count)),
    theme: PALETTES[theme],
    displayName: (c) => countryDisplayName(c.code, c.name),
  };
}

let world: Promise<WorldOutline> | null = null;

/** The world outline, decoded once and kept while the console runs (a failed load is tried again). */
export function loadWorld(): Promise<WorldOutline> {
  if (!world) {
    world = import("../geo/world.json").then((m) => (decoded = decodeOutline(m.default as OutlineJson)));
    world.catch(() => {
      world = null;
    });
  }
  return world;
}

let decoded: WorldOutline | undefined;

/** The world outline when it is already in (the first render of a page can then draw it), else undefined. */
export function loadedWorld(): WorldOutline | undefined {
  return decoded;
}
