// Rules of the developer page: status colours, list summaries, the usage
// cell, the quota field and the deliveries' paging.
import type { ApiKey } from "../../api/devportal";
import type { ChipColor } from "../../kit";

/** Keys and webhooks: green when active, grey otherwise. */
export function keyStatusColor(status: string): ChipColor {
  return status === "active" ? "success" : "default";
}

const DELIVERY_COLORS: Record<string, ChipColor> = { delivered: "success", failed: "danger", pending: "warning" };

export function deliveryStatusColor(status: string): ChipColor {
  return DELIVERY_COLORS[status] ?? "default";
}

/** The first item followed by " +{n}" for the others ("" for none). */
export function firstPlus(items: readonly string[]): string {
  if (items.length === 0) return "";
  return items.length === 1 ? items[0]! : `${items[0]} +${items.length - 1}`;
}

export type UsageCell =
  | { kind: "sandbox"; text: "沙箱不计配额" }
  | { kind: "unlimited"; text: "不限" }
  | { kind: "bar"; text: string; percent: number; color: "danger" | "warning" | "primary" };

/** What the "用量/配额" column shows for a key. */
export function usageCell(key: Pick<ApiKey, "mode" | "dailyLimit" | "usedToday">): UsageCell {
  if (key.mode === "sandbox") return { kind: "sandbox", text: "沙箱不计配额" };
  const limit = key.dailyLimit;
  if (limit === null || limit === undefined || !(limit > 0)) return { kind: "unlimited", text: "不限" };
  const used = key.usedToday ?? 0;
  const color = used >= limit ? "danger" : used >= limit * 0.8 ? "warning" : "primary";
  return { kind: "bar", text: `${used} / ${limit}`, percent: Math.min(100, (used / limit) * 100), color };
}

/** The quota field: empty or 0 = unlimited (0); a whole number ≥ 0; anything else is an input error. */
export function parseQuota(text: string): { ok: true; value: number } | { ok: false; error: string } {
  const t = text.trim();
  if (t === "") return { ok: true, value: 0 };
  if (!/^\d+$/.test(t)) return { ok: false, error: "请输入不小于 0 的整数;留空或 0 表示不限" };
  const value = Number(t);
  if (!Number.isSafeInteger(value)) return { ok: false, error: "数值过大" };
  return { ok: true, value };
}

/** The quota field's starting text: the key's limit, 0 when unlimited. */
export function quotaText(key: Pick<ApiKey, "dailyLimit">): string {
  return String(key.dailyLimit && key.dailyLimit > 0 ? key.dailyLimit : 0);
}

export const DELIVERIES_PER_PAGE = 8;

export function pageOf<T>(items: readonly T[], page: number, size = DELIVERIES_PER_PAGE) {
  const totalPages = Math.max(1, Math.ceil(items.length / size));
  const shown = Math.min(Math.max(1, page), totalPages);
  return { items: items.slice((shown - 1) * size, shown * size), page: shown, totalPages };
}

/** The one-time dialog's title for an issued key. */
export function issuedLabel(kind: "api" | "pk", mode?: string): string {
  if (kind === "pk") return "Publishable Key 已签发";
  return mode === "sandbox" ? "沙箱 API Key 已签发" : "API Key 已签发";
}
