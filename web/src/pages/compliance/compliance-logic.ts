// Rules of the compliance page: identifier labels, search, the self-service
// snippets and whether the API base can be reached by consumers at all.
import type { ChipColor } from "../../kit";

type TypeChip = { label: string; color: ChipColor; variant: "flat" | "bordered" };

const TYPES: Record<string, TypeChip> = {
  email: { label: "邮箱", color: "primary", variant: "flat" },
  phone: { label: "手机", color: "default", variant: "flat" },
  profile: { label: "画像", color: "default", variant: "bordered" },
};

export function identifierType(type: string): TypeChip {
  return TYPES[type] ?? { label: type, color: "default", variant: "bordered" };
}

/** Case-insensitive substring match on the identifier; a blank query matches everything. */
export function matchesSearch(identifier: string, query: string): boolean {
  const q = query.trim().toLowerCase();
  return q === "" || identifier.toLowerCase().includes(q);
}

export const PAGE_SIZE = 8;

export const PUBLISHABLE_KEY_PLACEHOLDER = "<publishable_key>";

export function optOutLink(apiBase: string): string {
  return `${apiBase.replace(/\/+$/, "")}/quorin/opt-out?pk=${PUBLISHABLE_KEY_PLACEHOLDER}`;
}

// The link goes into a quoted HTML attribute: only "&" and the quote need
// escaping there, so the "<publishable_key>" placeholder stays readable.
const attr = (s: string) => s.replace(/&/g, "&amp;").replace(/"/g, "&quot;");

export function iframeSnippet(link: string): string {
  return `<iframe src="${attr(link)}" title="退订 / Unsubscribe" width="100%" height="360" style="border:0;max-width:480px"></iframe>`;
}

export function buttonSnippet(link: string): string {
  return (
    `<a href="${attr(link)}" style="display:inline-block;padding:10px 16px;border-radius:8px;` +
    `background:#be185d;color:#ffffff;font:14px sans-serif;text-decoration:none">退订 / Unsubscribe</a>`
  );
}

/** Whether the base points at this machine only (consumers could not open the link). */
export function isLoopbackBase(apiBase: string): boolean {
  let host: string;
  try {
    host = new URL(apiBase).hostname.toLowerCase();
  } catch {
    return false;
  }
  if (host === "localhost" || host.endsWith(".localhost")) return true;
  if (host === "[::1]" || host === "::1") return true;
  return /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host) || host === "0.0.0.0";
}
