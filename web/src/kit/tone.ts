/** `#RRGGBB` at the given opacity, for tinted icon wells. */
export function tint(hex: string, alpha: number): string {
  const n = Number.parseInt(hex.replace(/^#/, ""), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}
