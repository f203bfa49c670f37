// The tones of the administration pages: each has a bar, a chip, a text and
// a panel colour, built from the theme's semantic colours.
export type Tone = "neutral" | "brand" | "positive" | "caution" | "critical" | "info";

export interface ToneColours {
  bar: string;
  chip: string;
  text: string;
  panel: string;
}

export const TONES: Record<Tone, ToneColours> = {
  neutral: {
    bar: "bg-default-300",
    chip: "bg-default-100 text-default-700",
    text: "text-default-700",
    panel: "bg-default-50",
  },
  brand: {
    bar: "bg-primary",
    chip: "bg-primary-100 text-primary-700",
    text: "text-primary-700",
    panel: "bg-primary-50",
  },
  positive: {
    bar: "bg-success",
    chip: "bg-success-100 text-success-700",
    text: "text-success-700",
    panel: "bg-success-50",
  },
  caution: {
    bar: "bg-warning",
    chip: "bg-warning-100 text-warning-700",
    text: "text-warning-700",
    panel: "bg-warning-50",
  },
  critical: { bar: "bg-danger", chip: "bg-danger-100 text-danger-700", text: "text-danger-700", panel: "bg-danger-50" },
  info: {
    bar: "bg-secondary",
    chip: "bg-secondary-100 text-secondary-700",
    text: "text-secondary-700",
    panel: "bg-secondary-50",
  },
};

/** The tone of a data tier: 1 critical (widest) to 5 neutral. */
export function tierTone(tier: number | undefined): Tone {
  switch (tier) {
    case 1:
      return "critical";
    case 2:
      return "caution";
    case 3:
      return "info";
    case 4:
      return "positive";
    default:
      return "neutral";
  }
}
