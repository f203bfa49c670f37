// Turns GMT multi-segment polygon dumps (one file per area, see
// build-outlines.sh) into small GeoJSON feature collections for ECharts.
//
//   node build-outlines.mjs <dump dir> <out dir>
//
// US features are named by their ISO 3166-2 code ("US-CA"), which is the code
// the platform gives for regions; `label` carries a readable name.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { simplify } from "./simplify.mjs";

const [dumpDir, outDir] = process.argv.slice(2);
if (!dumpDir || !outDir) {
  console.error("usage: node build-outlines.mjs <dump dir> <out dir>");
  process.exit(2);
}

/** Segments of a GMT dump: { hole, name, points: [[lon, lat], ...] }. */
function readSegments(text) {
  const out = [];
  let cur = null;
  for (const line of text.split("\n")) {
    if (line.startsWith(">")) {
      cur = {
        hole: /-Ph\b/.test(line),
        name: line.replace(/^>\s*(-Ph\s*)?/, "").replace(/\s*Segment \d+$/, ""),
        points: [],
      };
      out.push(cur);
      continue;
    }
    const parts = line.trim().split(/\s+/);
    if (!cur || parts.length < 2) continue;
    const lon = Number(parts[0]);
    const lat = Number(parts[1]);
    if (Number.isFinite(lon) && Number.isFinite(lat)) cur.points.push([lon, lat]);
  }
  return out.filter((s) => s.points.length >= 3).map((s) => ({ ...s, points: wrapLongitudes(s.points) }));
}

/**
 * GMT writes western longitudes as 180..360 for some areas. A ring wholly past
 * 180 moves back by 360; the few rings that cross the date line (Chukotka,
 * the Aleutians, Fiji) are cut at 180 so no stripe runs across the map.
 */
function wrapLongitudes(points) {
  let min = Infinity;
  let max = -Infinity;
  for (const [x] of points) {
    min = Math.min(min, x);
    max = Math.max(max, x);
  }
  if (min >= 180) return points.map(([x, y]) => [x - 360, y]);
  if (max > 180) return points.map(([x, y]) => [Math.min(x, 180), y]);
  return points;
}

function area(ring) {
  let a = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++)
    a += (ring[j][0] + ring[i][0]) * (ring[j][1] - ring[i][1]);
  return Math.abs(a / 2);
}

function round(points, decimals) {
  const f = 10 ** decimals;
  const out = [];
  for (const [x, y] of points) {
    const p = [Math.round(x * f) / f, Math.round(y * f) / f];
    const last = out[out.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) out.push(p);
  }
  const first = out[0];
  const last = out[out.length - 1];
  if (first && (first[0] !== last[0] || first[1] !== last[1])) out.push([first[0], first[1]]);
  return out;
}

/** MultiPolygon coordinates of one area, or null when nothing survives. */
function geometry(segments, { eps, decimals, minArea, keepRing }) {
  const polygons = [];
  const sized = segments.map((s) => ({ ...s, size: area(s.points) }));
  const largest = sized.reduce((m, s) => (s.hole ? m : Math.max(m, s.size)), 0);
  for (const s of sized) {
    if (keepRing && !keepRing(s.points)) continue;
    // Small islands go; the largest part of every area stays, however small.
    if (s.size < minArea && !(s.size === largest && !s.hole)) continue;
    const ring = round(simplify(s.points, eps), decimals);
    if (ring.length < 4) continue;
    if (s.hole) {
      if (polygons.length) polygons[polygons.length - 1].push(ring);
    } else {
      polygons.push([ring]);
    }
  }
  return polygons.length ? { type: "MultiPolygon", coordinates: polygons } : null;
}

function build(sub, options, props) {
  const features = [];
  for (const file of readdirSync(join(dumpDir, sub)).sort()) {
    const code = file.replace(/\.txt$/, "");
    if (options.skip?.includes(code)) continue;
    const segments = readSegments(readFileSync(join(dumpDir, sub, file), "utf8"));
    if (!segments.length) continue;
    const geom = geometry(segments, options);
    if (!geom) continue;
    features.push({ type: "Feature", properties: props(code, segments[0].name), geometry: geom });
  }
  return { type: "FeatureCollection", features };
}

function write(name, collection) {
  const text = JSON.stringify(collection);
  writeFileSync(join(outDir, name), `${text}\n`);
  console.log(`${name}: ${collection.features.length} features, ${text.length} bytes`);
}

// Antarctica would take a fifth of the map's height for no scans at all.
// world.json and cn.json have scripts of their own (build-world-outline.sh, build-cn-outline.sh): both
// have to be drawn as maps published in China are.
write(
  "us.json",
  // The western Aleutians lie past the date line: left out so Alaska stays one block.
  build(
    "us",
    { eps: 0.07, decimals: 2, minArea: 0.1, keepRing: (ring) => ring.some(([x]) => x < 0) },
    (code, label) => ({ name: `US-${code}`, label }),
  ),
);
