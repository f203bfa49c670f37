import { describe, expect, it } from "vitest";
import { hexToHslTriplet, hexToRgb, mixHex } from "./color";
import { nextPreference, parsePreference, resolveTheme } from "./preference";
import { PRODUCT_THEMES, applyProductTheme, productThemeSheet, productVariables, shades } from "./productTheme";

const row = PRODUCT_THEMES.quorin!;

describe("colour helpers", () => {
  it.each([
    ["#FFFFFF", "0.00 0.00% 100.00%"],
    ["#14181D", "213.33 18.37% 9.61%"],
    ["#85535B", "350.40 23.15% 42.35%"],
  ])("%s as HSL is %s", (hex, hsl) => {
    expect(hexToHslTriplet(hex)).toBe(hsl);
  });

  it("mixes per channel with rounding", () => {
    expect(mixHex("#000000", "#FFFFFF", 0.5)).toBe("#808080");
    expect(mixHex("#85535B", "#FFFFFF", 0)).toBe("#85535B");
    expect(mixHex("#85535B", "#FFFFFF", 1)).toBe("#FFFFFF");
  });
});

describe("shade scale", () => {
  it("light: 600 is the base, lower shades lighten, upper shades darken", () => {
    const s = shades("#85535B", "light");
    expect(s["600"]).toBe("#85535B");
    expect(s["50"]).toBe(mixHex("#85535B", "#FFFFFF", 0.94));
    expect(s["500"]).toBe(mixHex("#85535B", "#FFFFFF", 0.12));
    expect(s["900"]).toBe(mixHex("#85535B", "#14181D", 0.45));
  });

  it("dark: 500 is the base, lower shades darken, upper shades lighten", () => {
    const s = shades("#DAB1B8", "dark");
    expect(s["500"]).toBe("#DAB1B8");
    expect(s["50"]).toBe(mixHex("#DAB1B8", "#14181D", 0.9));
    expect(s["600"]).toBe(mixHex("#DAB1B8", "#FFFFFF", 0.12));
    expect(s["900"]).toBe(mixHex("#DAB1B8", "#FFFFFF", 0.64));
  });
});

describe("product theme variables", () => {
  const light = productVariables(row, "light");
  const dark = productVariables(row, "dark");

  it("light uses the row as given", () => {
    expect(light["--color-primary"]).toBe("#85535B");
    expect(light["--heroui-primary"]).toBe("350.40 23.15% 42.35%");
    expect(light["--color-focus"]).toBe("#85535B");
    expect(light["--product-identity"]).toBe("#9B6970");
    expect(light["--product-tint"]).toBe("#F5EEF0");
    expect(light["--product-canvas"]).toBe("#F3F4F5");
    expect(light["--color-default"]).toBe("#EEF1F3");
    expect(light["--color-default-foreground"]).toBe("#242C35");
    expect(light["--color-danger-foreground"]).toBe("#FFFFFF");
    expect(light["--color-content4"]).toBe(light["--color-divider"]);
  });

  it("dark mixes identity and tint and switches primary to bright", () => {
    expect(dark["--color-primary"]).toBe("#DAB1B8");
    expect(dark["--product-identity"]).toBe(mixHex("#9B6970", "#FFFFFF", 0.48));
    expect(dark["--product-tint"]).toBe(mixHex("#9B6970", "#14181D", 0.8));
    expect(dark["--product-surface"]).toBe("#1C2127");
    expect(dark["--color-default-900"]).toBe("#FFFFFF");
    expect(dark["--color-success-foreground"]).toBe("#14181D");
  });

  it.each([
    ["light", light],
    ["dark", dark],
  ])("%s: the kit's muted label text keeps 4.5:1 on its grey fields and on cards", (_name, vars) => {
    const luminance = (hex: string) => {
      const [r, g, b] = hexToRgb(hex).map((c) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      }) as [number, number, number];
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a: string, b: string) => {
      const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p) as [number, number];
      return (x + 0.05) / (y + 0.05);
    };
    const muted = vars["--color-foreground-500"]!;
    expect(contrast(muted, vars["--color-default-100"]!)).toBeGreaterThanOrEqual(4.5);
    expect(contrast(muted, vars["--color-content1"]!)).toBeGreaterThanOrEqual(4.5);
  });

  it("every colour variable has its UI-kit twin", () => {
    for (const vars of [light, dark]) {
      const names = Object.keys(vars)
        .filter((k) => k.startsWith("--color-"))
        .map((k) => k.slice(8));
      expect(names.length).toBeGreaterThan(60);
      for (const n of names) expect(vars[`--heroui-${n}`]).toMatch(/^\d+\.\d\d \d+\.\d\d% \d+\.\d\d%$/);
    }
  });

  it("the sheet scopes both variants to the theme attribute", () => {
    const sheet = productThemeSheet("quorin");
    expect(sheet).toContain('[data-pelkor-theme="quorin"]:not(.dark) {');
    expect(sheet).toContain('[data-pelkor-theme="quorin"].dark {');
    expect(sheet).toContain("PingFang SC");
    expect(sheet).toContain("Microsoft YaHei");
    expect(sheet).toContain("outline-offset: 3px");
    expect(sheet).toContain("prefers-reduced-motion: reduce");
  });

  it("applying twice reuses one style element", () => {
    applyProductTheme("quorin");
    applyProductTheme("quorin");
    expect(document.querySelectorAll("#pelkor-product-theme")).toHaveLength(1);
    expect(document.documentElement.dataset.pelkorTheme).toBe("quorin");
  });
});

describe("theme preference", () => {
  it.each([
    ["light", "light"],
    ["dark", "dark"],
    ["auto", "auto"],
    ["blue", "auto"],
    [null, "auto"],
  ])("stored %s reads as %s", (stored, expected) => expect(parsePreference(stored)).toBe(expected));

  it("auto follows the system; cycle steps light, dark, auto", () => {
    expect(resolveTheme("auto", true)).toBe("dark");
    expect(resolveTheme("auto", false)).toBe("light");
    expect(resolveTheme("light", true)).toBe("light");
    expect([nextPreference("light"), nextPreference("dark"), nextPreference("auto")]).toEqual([
      "dark",
      "auto",
      "light",
    ]);
  });
});
