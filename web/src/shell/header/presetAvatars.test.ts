import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, expect, it } from "vitest";
import { GALLERY_SIZE, presetGallery, presetPath, presetSvg, type Gallery } from "./presetAvatars";

const PUBLIC = join(__dirname, "../../../public");

describe("preset avatar galleries", () => {
  it("offers 30 distinct images per gallery", () => {
    for (const g of ["people", "abstract"] as Gallery[]) {
      const paths = presetGallery(g);
      expect(paths).toHaveLength(GALLERY_SIZE);
      expect(new Set(paths.map((_, i) => presetSvg(g, i))).size).toBe(GALLERY_SIZE);
    }
  });

  it("the shipped files match the drawing code", () => {
    // PELKOR_WRITE_PRESETS=1 rewrites them after a change to the drawing.
    for (const g of ["people", "abstract"] as Gallery[]) {
      for (let i = 0; i < GALLERY_SIZE; i++) {
        const file = join(PUBLIC, presetPath(g, i));
        if (process.env.PELKOR_WRITE_PRESETS === "1") {
          mkdirSync(dirname(file), { recursive: true });
          writeFileSync(file, presetSvg(g, i) + "\n");
        }
        expect(existsSync(file), file).toBe(true);
        expect(readFileSync(file, "utf8")).toBe(presetSvg(g, i) + "\n");
      }
    }
  });
});
