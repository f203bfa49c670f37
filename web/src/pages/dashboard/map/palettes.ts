// Colours of the scan map, shared by the world canvas and the chart of the other levels.

/** Colours of one theme: the light ones are the dashboard's own, the dark ones keep their order on a dark card. */
export const PALETTES = {
  light: {
    legend: ["#fce7f3", "#f9a8d4", "#ec4899", "#be185d"],
    area: { areaColor: "#f1f5f9", borderColor: "#e2e8f0", borderWidth: 0.6 },
    hover: "#f472b6",
    text: "#5E6C79",
    tooltip: { backgroundColor: "#FFFFFF", borderColor: "#DBE0E4", textStyle: { color: "#242C35" } },
  },
  dark: {
    legend: ["#4a2236", "#9d174d", "#ec4899", "#f9a8d4"],
    area: { areaColor: "#2C343D", borderColor: "#3A4550", borderWidth: 0.6 },
    hover: "#db2777",
    text: "#A3AFBA",
    tooltip: { backgroundColor: "#222930", borderColor: "#3A4550", textStyle: { color: "#E7EBEF" } },
  },
};
export type MapTheme = keyof typeof PALETTES;
