// Rules of the profile centre: display keys, search, RFM tags and bars,
// consent, data-quality verdicts.
import type { DataQuality, Profile } from "@/api/profiles";
import type { ChipColor } from "@/kit";

export function displayKey(keys: Record<string, string> | undefined): string {
  const k = keys ?? {};
  if (k.email) return k.email;
  if (k.phone) return k.phone;
  const first = Object.entries(k)[0];
  return first ? `${first[0]}: ${first[1]}` : "(无强标识)";
}

/** Case-insensitive substring over the display key, every key, the risk tags and the id. */
export function matchesProfile(p: Profile, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  const hay = [
    displayKey(p.keys),
    ...Object.entries(p.keys ?? {}).map(([k, v]) => `${k} ${v}`),
    ...(p.attrs?.riskTags ?? []),
    p.id,
  ];
  return hay.some((h) => h.toLowerCase().includes(q));
}

export const isRfmTag = (tag: string) => /^rfm:/i.test(tag) || /^[RFM]\d/i.test(tag);

/** R, F and M bars: the first tag of the letter followed only by digits. */
export function rfmBars(tags: readonly string[]): Array<{ label: string; value: number }> {
  const out: Array<{ label: string; value: number }> = [];
  for (const letter of ["R", "F", "M"]) {
    const hit = tags.find((t) => new RegExp(`^${letter}\\d+$`, "i").test(t));
    if (hit) out.push({ label: letter, value: Number(hit.slice(1)) });
  }
  return out;
}

export function consentDisplay(consent: { ad_signals?: boolean } | undefined): { color: ChipColor; label: string } {
  if (consent?.ad_signals === false) return { color: "danger", label: "已退订 —— 停发广告回灌" };
  if (consent?.ad_signals === true) return { color: "success", label: "已同意广告回灌" };
  return { color: "default", label: "未表态" };
}

export function qualityVerdict(q: DataQuality): { color: ChipColor; label: string } {
  const s = q.qualityScore;
  if (typeof s !== "number") return { color: "default", label: "未评分" };
  if (s >= 80) return { color: "success", label: "高质量身份" };
  if (s >= 50) return { color: "warning", label: "可用,建议补全" };
  return { color: "danger", label: "低质量,慎用回灌" };
}

export const checkText = (v: boolean | undefined) => (v === true ? "通过" : v === false ? "未通过" : "未检测");

export const INTENT_KINDS = [
  { key: "wishlist", label: "心愿单" },
  { key: "recently_viewed", label: "最近浏览" },
  { key: "saved_cart", label: "存车" },
] as const;

export const intentLabel = (kind: string) => INTENT_KINDS.find((k) => k.key === kind)?.label ?? kind;
