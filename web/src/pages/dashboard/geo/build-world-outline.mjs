// Writes world.json, the world outline of the dashboard's map, from the npm
// package @surbowl/world-geo-json-zh (public domain): a world map drawn as
// published in China (Taiwan as part of China, the South China Sea line).
//
//   node build-world-outline.mjs <world.zh.json> <out.json>
//
// Features are renamed to the English region name the dashboard computes for a
// platform region code (as build-outlines.mjs did), and coordinates are
// rounded: the outline only has to be recognisable in the map's box.
import { readFileSync, writeFileSync } from "node:fs";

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

const round = (ring) => {
  const outRing = [];
  for (const [x, y] of ring) {
    const p = [Math.round(x * 10) / 10, Math.round(y * 10) / 10];
    const last = outRing[outRing.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) outRing.push(p);
  }
  return outRing;
};
const geometry = (g) => {
  const polygons = g.type === "Polygon" ? [g.coordinates] : g.coordinates;
  const kept = polygons.map((rings) => rings.map(round).filter((r) => r.length >= 4)).filter((rings) => rings.length);
  return { type: "MultiPolygon", coordinates: kept };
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
const text = JSON.stringify({ type: "FeatureCollection", features });
writeFileSync(out, `${text}\n`);
console.log(`world.json: ${features.length} features, ${text.length} bytes`);
