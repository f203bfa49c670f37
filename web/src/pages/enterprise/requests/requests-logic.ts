// Access requests as the page shows them: targets, states and the module list.
import { namespaceLabel, REQUESTABLE_MODULES } from "@contract/admin/permissions/index.ts";
import type { AccessRequest } from "../../../api/admin";

/** Modules a member may ask for, with their labels: the product's own included, the platform's left out. */
export const MODULE_TARGETS = REQUESTABLE_MODULES.map((ns) => ({ id: ns, label: namespaceLabel(ns) }));

export const STATE_DOT: Record<string, string> = {
  pending: "bg-warning",
  approved: "bg-success",
  rejected: "bg-rose-500",
  cancelled: "bg-default-400",
};

/** The ids joined when at most two, else a count. */
export function targetSummary(r: Pick<AccessRequest, "targetIds">, many: (count: number) => string): string {
  return r.targetIds.length <= 2 ? r.targetIds.join(", ") : many(r.targetIds.length);
}

/** Local date and time, or "—" when missing or invalid. */
export function requestTime(iso: string | undefined): string {
  if (!iso) return "—";
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? "—" : d.toLocaleString();
}
