// The binding target shared by the binding tasks.
import type { BindTarget } from "../../../api/batches";
import { LINK_MAX_CHARS } from "@contract/limits.ts";
import { CODE_STATUS_LABELS, codeStatusView } from "../../../kit";
import { landingLink } from "../shared/links";

export type TargetKind = "sku" | "url" | "group";

export interface TargetForm {
  /** A code loaded in the single task may also carry "item" (a serial item). */
  resolutionType: TargetKind | "item";
  ref: string;
  url: string;
  label: string;
}

export const EMPTY_TARGET: TargetForm = { resolutionType: "sku", ref: "", url: "", label: "" };

export const TARGET_KINDS = [
  { key: "sku" as const, label: "商品", hint: "整批指向同一款商品", disabled: false },
  { key: "url" as const, label: "自定义链接", hint: "指向你的落地页(限白名单域名)", disabled: false },
  { key: "group" as const, label: "分组", hint: "需先建商品分组(后续上线)", disabled: true },
];

export function targetComplete(t: TargetForm): boolean {
  if (t.resolutionType === "url") return t.url.trim() !== "" && t.url.trim().length <= LINK_MAX_CHARS;
  return t.ref.trim() !== "";
}

export function toBindTarget(t: TargetForm): BindTarget {
  return t.resolutionType === "url"
    ? { resolutionType: "url", url: t.url.trim() }
    : { resolutionType: t.resolutionType, ref: t.ref.trim() };
}

/** The url form of the target after a change of domain or path; an invalid path leaves no link. */
export function urlTarget(domain: string, path: string): { target: TargetForm; error?: string } {
  const link = landingLink(domain, path);
  return link.ok
    ? { target: { resolutionType: "url", ref: "", url: link.url, label: "" } }
    : { target: { resolutionType: "url", ref: "", url: "", label: "" }, error: link.error };
}

export interface PreviewTarget {
  type: string;
  label?: string;
  url?: string;
}

/** What the preview shows: url with a link, another kind with a ref; otherwise nothing. */
export function previewTarget(t: TargetForm | null): PreviewTarget | null {
  if (!t) return null;
  if (t.resolutionType === "url") return t.url ? { type: "url", url: t.url } : null;
  return t.ref ? { type: t.resolutionType, label: t.label || undefined } : null;
}

const CODE_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789";

/** SKU code of a product made on the spot: the name's first 40 characters, "-", five random letters or digits. */
export function newSkuCode(
  name: string,
  random: (n: number) => Uint8Array = (n) => crypto.getRandomValues(new Uint8Array(n)),
): string {
  const tail = Array.from(random(5), (b) => CODE_CHARS[b % CODE_CHARS.length]).join("");
  return `${Array.from(name).slice(0, 40).join("")}-${tail}`;
}

/** The workbench's status words and colours; other values raw in the neutral colour, none "—". */
export function bindingStatus(status: string | undefined): { label: string; color: string } {
  if (!status) return { label: "—", color: CODE_STATUS_LABELS.printed.hex };
  const v = codeStatusView(status, "binding");
  return { label: v.label, color: v.hex };
}

const BINDING_TYPE_LABELS: Record<string, string> = { item: "单品", sku: "商品", group: "分组", url: "自定义链接" };

export function bindingTypeLabel(type: string | undefined): string {
  return (type && BINDING_TYPE_LABELS[type]) || type || "—";
}
