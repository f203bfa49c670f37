// Pure rules of the packing and registry tasks: levels, the short form of a
// code, the scan list and what a finish sends, and default SKU codes.
import type { LinkAnswer, PackageLevel } from "../../api/packages";
import { codeStatusView } from "../../kit";

export const LEVELS: PackageLevel[] = ["box", "case", "pallet"];

const LEVEL_LABELS: Record<string, string> = { unit: "单件", box: "盒", case: "箱", pallet: "托盘" };

export function levelLabel(level: string | undefined): string {
  return (level && LEVEL_LABELS[level]) || level || "";
}

/** Codes longer than 12 characters show their first 10 and "…" (the full code goes in a tooltip). */
export function shortCode(token: string): string {
  return token.length > 12 ? `${token.slice(0, 10)}…` : token;
}

export type ScanState = "ok" | "pending" | "dup" | "self";

export interface ScanEntry {
  token: string;
  state: ScanState;
  reason?: string;
}

export const SCAN_STATES: Record<ScanState, { label: string; color: string }> = {
  ok: { label: "已收", color: "#16A34A" },
  pending: { label: "待提交", color: "#8E8EA0" },
  dup: { label: "重复·已拦", color: "#F59E0B" },
  self: { label: "不能装自己", color: "#DC2626" },
};

/** The text shown for an entry: its reason when set, else its state's label. */
export function entryText(entry: ScanEntry): string {
  return entry.reason || SCAN_STATES[entry.state].label;
}

/** Shown on a pending entry that was scanned again: it is still sent once. */
export const REPEATED_PENDING = "待提交 · 重复·已拦";

/**
 * One scan of code `code` into the container `container`: the container's own
 * code goes first as "self" (any other entry of it removed); a pending code
 * scanned again stays pending (a scanner firing twice must not keep the child
 * out of the box) with the duplicate shown; another code already in the list
 * becomes "dup" where it stands; anything else goes first as pending.
 */
export function applyScan(entries: readonly ScanEntry[], code: string, container: string): ScanEntry[] {
  if (code === container) {
    return [{ token: code, state: "self", reason: "不能装自己" }, ...entries.filter((e) => e.token !== code)];
  }
  if (entries.some((e) => e.token === code)) {
    return entries.map((e) => {
      if (e.token !== code) return e;
      if (e.state === "pending") return { token: code, state: "pending", reason: REPEATED_PENDING };
      return { token: code, state: "dup", reason: "重复·已拦" };
    });
  }
  return [{ token: code, state: "pending" }, ...entries];
}

export function removeEntry(entries: readonly ScanEntry[], token: string): ScanEntry[] {
  return entries.filter((e) => e.token !== token);
}

/** "已装": entries received or waiting to be sent. */
export function packedCount(entries: readonly ScanEntry[]): number {
  return entries.filter((e) => e.state === "ok" || e.state === "pending").length;
}

/**
 * What a finish sends: only the entries not yet linked. Entries already
 * received ("ok") stay linked on the platform; sending them again would have
 * them refused as duplicates or counted twice.
 */
export function tokensToSend(entries: readonly ScanEntry[]): string[] {
  return entries.filter((e) => e.state === "pending").map((e) => e.token);
}

/**
 * Applies a link answer to the entries that were sent: those named in
 * `skipped` become dup with the platform's reason, the others "已收". Entries
 * scanned while the request ran are left as they are.
 */
export function applyLinkAnswer(
  entries: readonly ScanEntry[],
  sent: readonly string[],
  answer: LinkAnswer,
): ScanEntry[] {
  const sentSet = new Set(sent);
  const reasons = new Map(answer.skipped.map((s) => [s.token, s.reason] as const));
  return entries.map((e) => {
    if (!sentSet.has(e.token) || e.state !== "pending") return e;
    const reason = reasons.get(e.token);
    return reason !== undefined
      ? { token: e.token, state: "dup", reason: reason || "重复·已拦" }
      : { token: e.token, state: "ok" };
  });
}

/** Success text of a finish. */
export function finishMessage(answer: LinkAnswer): string {
  const blocked = answer.skipped.length;
  return `装箱完成:成功装入 ${answer.linked} 件${blocked > 0 ? `,${blocked} 件被拦(见列表)` : ""}。`;
}

const SKU_SUFFIX_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";

/** Default SKU code of a new product: the name's first 40 characters, "-" and five random letters or digits. */
export function defaultSkuCode(name: string, random: () => number = Math.random): string {
  let suffix = "";
  for (let i = 0; i < 5; i++) suffix += SKU_SUFFIX_ALPHABET[Math.floor(random() * SKU_SUFFIX_ALPHABET.length)];
  return `${Array.from(name).slice(0, 40).join("")}-${suffix}`;
}

/** The trimmed new title of a rename, or nothing when it is blank or unchanged. */
export function renamedTitle(current: string, typed: string): string | undefined {
  const next = typed.trim();
  return next && next !== current.trim() ? next : undefined;
}

/** Status of an item's code: the shared status name in the binding workbench's colours. */
export function boundStatusDisplay(status: string): { label: string; color: string; title: string } {
  const v = codeStatusView(status);
  return { label: v.label, color: v.hex, title: v.title };
}
