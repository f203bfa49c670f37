/** Release-train version comparison and upgrade tiers. */

export type UpdateTier = "upToDate" | "forced" | "recommended" | "optional";

export interface ReleaseComponent {
  component: string;
  componentType?: string;
  version: string;
  minVersion?: string | null;
  enforcement?: string | null;
}

/** Three numbers: leading non-digits dropped, cut at "+"/"-", missing or non-numeric parts 0. */
export function parseVersion(v: string): [number, number, number] {
  const trimmed = v.replace(/^[^0-9]+/, "").split(/[+-]/)[0] ?? "";
  const parts = trimmed.split(".");
  const num = (s: string | undefined) => (s !== undefined && /^\d+$/.test(s) ? Number(s) : 0);
  return [num(parts[0]), num(parts[1]), num(parts[2])];
}

export function compareVersions(a: string, b: string): number {
  const x = parseVersion(a);
  const y = parseVersion(b);
  for (let i = 0; i < 3; i++) if (x[i] !== y[i]) return (x[i] ?? 0) < (y[i] ?? 0) ? -1 : 1;
  return 0;
}

export function updateTier(current: string | null | undefined, c: ReleaseComponent): UpdateTier {
  const forcedFlag = c.enforcement === "forced";
  if (!current) return forcedFlag ? "forced" : "optional";
  if (compareVersions(current, c.version) >= 0) return "upToDate";
  if ((c.minVersion && compareVersions(current, c.minVersion) < 0) || forcedFlag) return "forced";
  return c.enforcement === "recommended" ? "recommended" : "optional";
}

/** The product's own entry in a release train (services excluded). */
export function findComponent(
  train: { components?: ReleaseComponent[] } | null | undefined,
  productId: string,
): ReleaseComponent | undefined {
  return train?.components?.find((c) => c.component === productId && c.componentType !== "service");
}

export function upgradeLink(productId: string): string {
  return `pelkor-launcher://product/${encodeURIComponent(productId)}?action=upgrade`;
}
