/**
 * The preset galleries. The images are drawn here as SVG and shipped as
 * static files under /avatars/presets/ (public/), so a saved preset is an
 * ordinary web address the platform accepts. presetAvatars.test.ts checks
 * the shipped files still match this drawing code.
 */

export type Gallery = "people" | "abstract";

const PALETTE = [
  "#9B6970",
  "#85535B",
  "#536C85",
  "#287353",
  "#895E19",
  "#B13E46",
  "#5925DC",
  "#026AA2",
  "#C11574",
  "#4E5BA6",
];
const SKIN = ["#F6D7C3", "#EAC2A4", "#D9A07E", "#B97D5B", "#8D5A3B", "#F2CDB8"];
const HAIR = ["#2B2118", "#4A3426", "#7A5230", "#B58A4C", "#1F2937", "#6B3A2E"];

/** Deterministic small PRNG so every gallery image is stable across runs. */
function rng(seed: number): () => number {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return ((s >>> 0) % 10_000) / 10_000;
  };
}

const pick = <T>(r: () => number, list: T[]): T => list[Math.floor(r() * list.length)] as T;

function person(i: number): string {
  const r = rng(1000 + i * 7919);
  const bg = pick(r, PALETTE);
  const skin = pick(r, SKIN);
  const hair = pick(r, HAIR);
  const shirt = pick(r, PALETTE);
  const long = r() > 0.5;
  const hairShape = long
    ? `<path d="M20 46c0-18 10-28 20-28s20 10 20 28v18h-8V44H28v20h-8z" fill="${hair}"/>`
    : `<path d="M23 40c0-14 7-21 17-21s17 7 17 21c-5-6-11-8-17-8s-12 2-17 8z" fill="${hair}"/>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 80"><rect width="80" height="80" fill="${bg}"/>${long ? hairShape : ""}<path d="M14 80c2-15 13-22 26-22s24 7 26 22z" fill="${shirt}"/><rect x="35" y="48" width="10" height="12" rx="4" fill="${skin}"/><circle cx="40" cy="38" r="15" fill="${skin}"/>${long ? "" : hairShape}<circle cx="34.5" cy="39" r="1.6" fill="#1F2937"/><circle cx="45.5" cy="39" r="1.6" fill="#1F2937"/><path d="M35 45q5 4 10 0" stroke="#1F2937" stroke-width="1.6" fill="none" stroke-linecap="round"/></svg>`;
}

function abstract(i: number): string {
  const r = rng(5000 + i * 104729);
  const bg = pick(r, PALETTE);
  const shapes: string[] = [];
  for (let k = 0; k < 4; k++) {
    const c = pick(r, PALETTE);
    const x = Math.round(r() * 80);
    const y = Math.round(r() * 80);
    const size = 14 + Math.round(r() * 30);
    const op = (0.45 + r() * 0.5).toFixed(2);
    shapes.push(
      r() > 0.5
        ? `<circle cx="${x}" cy="${y}" r="${size / 2}" fill="${c}" opacity="${op}"/>`
        : `<rect x="${x - size / 2}" y="${y - size / 2}" width="${size}" height="${size}" rx="${Math.round(size / 5)}" fill="${c}" opacity="${op}" transform="rotate(${Math.round(r() * 90)} ${x} ${y})"/>`,
    );
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 80"><rect width="80" height="80" fill="${bg}"/>${shapes.join("")}</svg>`;
}

export const GALLERY_SIZE = 30;

export function presetSvg(gallery: Gallery, index: number): string {
  return gallery === "people" ? person(index) : abstract(index);
}

export function presetPath(gallery: Gallery, index: number): string {
  return `/avatars/presets/${gallery}-${String(index + 1).padStart(2, "0")}.svg`;
}

/** Same-origin paths of one gallery's images. */
export function presetGallery(gallery: Gallery): string[] {
  return Array.from({ length: GALLERY_SIZE }, (_, i) => presetPath(gallery, i));
}
