// Writes world.json, the world outline of the dashboard's map, from the npm
// package @surbowl/world-geo-json-zh (public domain): a world map drawn as
// published in China (Taiwan as part of China, the South China Sea line).
//
//   node build-world-outline.mjs <world.zh.json> <out.json>
//
// Features are renamed to the English region name the dashboard computes for a
// platform region code (as build-outlines.mjs did), and coordinates are
// simplified and rounded: the outline only has to be recognisable in the
// map's box.
import { readFileSync, writeFileSync } from "node:fs";
import { simplify } from "./simplify.mjs";

const [source, out] = process.argv.slice(2);
if (!source || !out) {
  console.error("usage: node build-world-outline.mjs <world.zh.json> <out.json>");
  process.exit(2);
}

// Keep in step with MAP_NAME_OVERRIDES in ../logic.ts.
const NAME_OVERRIDES = {
  CN: "China",
  KR: "Korea",
  RU: "Russia",
  VN: "Vietnam",
  LA: "Lao PDR",
  TZ: "Tanzania",
  CD: "Dem. Rep. Congo",
  CZ: "Czech Rep.",
  SY: "Syria",
  BO: "Bolivia",
};
const english = new Intl.DisplayNames(["en"], { type: "region" });

// Douglas-Peucker tolerance, under a pixel in the dashboard's map box (about
// 360 degrees across 700-900 px): fewer points to parse, project and draw on
// every visit, no visible change.
const EPS = 0.25;

// Coordinates in tenths of a degree.
const SCALE = 10;
const quantise = (points) => {
  const outRing = [];
  for (const [x, y] of points) {
    const p = [Math.round(x * SCALE), Math.round(y * SCALE)];
    const last = outRing[outRing.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) outRing.push(p);
  }
  return outRing;
};
// A small island keeps its unsimplified ring rather than vanishing.
const ringOf = (ring) => {
  const simple = quantise(simplify(ring, EPS));
  return simple.length >= 4 ? simple : quantise(ring);
};

// ECharts' compact encoding (decoded by the chart when the map is registered):
// per ring the first point as an offset, then each point as two characters,
// the zigzag-coded step from the previous one plus 64. About a fifth of the
// bytes of plain JSON numbers.
const zigzag = (n) => (n << 1) ^ (n >> 31);
const encode = (ring) => {
  let [px, py] = ring[0];
  let text = "";
  for (const [x, y] of ring) {
    text += String.fromCharCode(zigzag(x - px) + 64, zigzag(y - py) + 64);
    [px, py] = [x, y];
  }
  return { text, offset: ring[0] };
};
const geometry = (g) => {
  const polygons = g.type === "Polygon" ? [g.coordinates] : g.coordinates;
  const kept = polygons.map((rings) => rings.map(ringOf).filter((r) => r.length >= 4)).filter((rings) => rings.length);
  const encoded = kept.map((rings) => rings.map(encode));
  return {
    type: "MultiPolygon",
    coordinates: encoded.map((rings) => rings.map((r) => r.text)),
    encodeOffsets: encoded.map((rings) => rings.map((r) => r.offset)),
  };
};

const source_ = JSON.parse(readFileSync(source, "utf8"));
const features = [];
for (const f of source_.features) {
  const code = f.properties.iso_a2;
  // Antarctica would take a fifth of the map's height for no scans at all.
  if (code === "AQ") continue;
  const known = /^[A-Z]{2}$/.test(code);
  const geom = geometry(f.geometry);
  if (!geom.coordinates.length) continue;
  features.push({
    type: "Feature",
    properties: {
      name: known ? (NAME_OVERRIDES[code] ?? english.of(code) ?? code) : f.properties.name,
      code: known ? code : "",
    },
    geometry: geom,
  });
}
const text = JSON.stringify({ type: "FeatureCollection", UTF8Encoding: true, UTF8Scale: SCALE, features });
writeFileSync(out, `${text}\n`);
console.log(`world.json: ${features.length} features, ${text.length} bytes`);
