import { hexToHslTriplet, mixHex } from "./color";

export interface ProductThemeRow {
  identity: string;
  action: string;
  bright: string;
  tint: string;
}

/** One row per product theme; this console uses only "quorin". */
export const PRODUCT_THEMES: Record<string, ProductThemeRow> = {
  quorin: { identity: "#9B6970", action: "#85535B", bright: "#DAB1B8", tint: "#F5EEF0" },
};

const WHITE = "#FFFFFF";
const INK_DARK = "#14181D";

const SHADE_STEPS = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900] as const;
const LIGHT_FRACTIONS = [0.94, 0.87, 0.73, 0.55, 0.29, 0.12, 0, 0.14, 0.29, 0.45];
const DARK_FRACTIONS = [0.9, 0.82, 0.68, 0.49, 0.25, 0, 0.12, 0.28, 0.45, 0.64];

const NEUTRAL_LIGHT = [
  "#F8F9FA",
  "#EEF1F3",
  "#DDE3E8",
  "#BAC5CE",
  "#7B8996",
  "#5E6C79",
  "#44515E",
  "#303C47",
  "#242C35",
  "#14181D",
];
const NEUTRAL_DARK = [
  "#1C2127",
  "#252D35",
  "#35404A",
  "#465461",
  "#748391",
  "#A3AFBA",
  "#CAD2DA",
  "#E7EBEF",
  "#F0F3F5",
  "#FFFFFF",
];

export type Variant = "light" | "dark";

/** Shades 50..900 of one semantic colour. */
export function shades(base: string, variant: Variant): Record<string, string> {
  const out: Record<string, string> = {};
  SHADE_STEPS.forEach((step, i) => {
    const lowerHalf = i <= 5; // 50..500
    if (variant === "light") {
      out[String(step)] = mixHex(base, lowerHalf ? WHITE : INK_DARK, LIGHT_FRACTIONS[i] ?? 0);
    } else {
      out[String(step)] = mixHex(base, lowerHalf ? INK_DARK : WHITE, DARK_FRACTIONS[i] ?? 0);
    }
  });
  return out;
}

/** Ordered palette entries (name → hex) for one variant. */
export function palette(row: ProductThemeRow, variant: Variant): [string, string][] {
  const light = variant === "light";
  const base = light
    ? {
        background: "#F3F4F5",
        content1: "#FFFFFF",
        content2: "#F8F9FA",
        content3: "#ECEFF1",
        content4: "#DBE0E4",
        divider: "#DBE0E4",
        foreground: "#242C35",
      }
    : {
        background: "#14181D",
        content1: "#1C2127",
        content2: "#222930",
        content3: "#2C343D",
        content4: "#3A4550",
        divider: "#3A4550",
        foreground: "#E7EBEF",
      };
  const primary = light ? row.action : row.bright;
  const semantic: Record<string, string> = {
    primary,
    secondary: light ? "#536C85" : "#B5C4D5",
    success: light ? "#287353" : "#89C9AE",
    warning: light ? "#895E19" : "#E0BD78",
    danger: light ? "#B13E46" : "#F0A5A5",
  };
  const onSemantic = light ? WHITE : INK_DARK;
  const entries: [string, string][] = Object.entries(base);
  entries.push(["focus", primary]);
  for (const [name, hex] of Object.entries(semantic)) {
    entries.push([name, hex]);
    entries.push([`${name}-foreground`, onSemantic]);
    for (const [step, shade] of Object.entries(shades(hex, variant))) entries.push([`${name}-${step}`, shade]);
  }
  const neutral = light ? NEUTRAL_LIGHT : NEUTRAL_DARK;
  SHADE_STEPS.forEach((step, i) => entries.push([`default-${step}`, neutral[i] ?? ""]));
  // The UI kit's muted text (field labels, placeholders) reads foreground-500: from the same neutral
  // scale, so it keeps its contrast on the kit's grey fields (its own grey falls short of 4.5:1 there).
  SHADE_STEPS.forEach((step, i) => entries.push([`foreground-${step}`, neutral[i] ?? ""]));
  entries.push(["default", neutral[1] ?? ""]);
  entries.push(["default-foreground", base.foreground]);
  return entries;
}

export function productVariables(row: ProductThemeRow, variant: Variant): Record<string, string> {
  const entries = palette(row, variant);
  const byName: Record<string, string> = Object.fromEntries(entries);
  const named = (name: string) => byName[name] ?? "";
  const vars: Record<string, string> = {};
  for (const [name, hex] of entries) {
    vars[`--color-${name}`] = hex;
    vars[`--heroui-${name}`] = hexToHslTriplet(hex);
  }
  const dark = variant === "dark";
  vars["--product-identity"] = dark ? mixHex(row.identity, WHITE, 0.48) : row.identity;
  vars["--product-tint"] = dark ? mixHex(row.identity, INK_DARK, 0.8) : row.tint;
  vars["--product-action"] = named("primary");
  vars["--product-ink"] = named("foreground");
  vars["--product-canvas"] = named("background");
  vars["--product-surface"] = named("content1");
  vars["--product-border"] = named("divider");
  return vars;
}

const FONT_STACK =
  '-apple-system, BlinkMacSystemFont, "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Segoe UI", "Noto Sans CJK SC", "Helvetica Neue", Arial, sans-serif';

/** The whole style sheet for one product theme, keyed on `data-pelkor-theme`. */
export function productThemeSheet(themeId: string, row: ProductThemeRow | undefined = PRODUCT_THEMES[themeId]): string {
  if (!row) return "";
  const attr = `[data-pelkor-theme="${themeId}"]`;
  const block = (selector: string, vars: Record<string, string>) =>
    `${selector} {\n${Object.entries(vars)
      .map(([k, v]) => `  ${k}: ${v};`)
      .join("\n")}\n}`;
  return [
    block(`${attr}:not(.dark)`, productVariables(row, "light")),
    block(`${attr}.dark`, productVariables(row, "dark")),
    `${attr} body {\n  background: var(--product-canvas);\n  color: var(--product-ink);\n  font-family: ${FONT_STACK};\n}`,
    // In the base layer, under the utilities: a UI-kit field draws its ring on its wrapper and
    // clears the inner input's outline, which an unlayered rule would draw back through the label.
    `@layer base {\n  ${attr} :focus-visible {\n    outline: 2px solid var(--product-action);\n    outline-offset: 3px;\n  }\n}`,
    `${attr} td, ${attr} th {\n  font-variant-numeric: tabular-nums;\n}`,
    `${attr} .pelkor-card {\n  border: 1px solid var(--product-border);\n}`,
    `@media (prefers-reduced-motion: reduce) {\n  ${attr} *, ${attr} *::before, ${attr} *::after {\n    animation-duration: 0.01ms !important;\n    transition-duration: 0.01ms !important;\n  }\n}`,
  ].join("\n\n");
}

export const PRODUCT_THEME_STYLE_ID = "pelkor-product-theme";

/** Marks the document and writes the sheet into one reused style element. */
export function applyProductTheme(themeId: string, doc: Document = document): void {
  doc.documentElement.setAttribute("data-pelkor-theme", themeId);
  let style = doc.getElementById(PRODUCT_THEME_STYLE_ID) as HTMLStyleElement | null;
  if (!style) {
    style = doc.createElement("style");
    style.id = PRODUCT_THEME_STYLE_ID;
    doc.head.appendChild(style);
  }
  style.textContent = productThemeSheet(themeId);
}
