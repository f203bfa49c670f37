// The experience tree (the modules of a consumer landing page) and the visit
// context it is rendered for. Shared by the builder and the simulator's landing
// route, so both sides agree on one format.

export const MODULE_TYPES = [
  "Text",
  "Image",
  "Video",
  "Audio",
  "Document",
  "Form",
  "Warranty",
  "Discount",
  "Shopping",
  "Link",
  "AdSlot",
  "AccountHub",
  "Wishlist",
  "ReferralPage",
  "Hub",
  "iFrame",
  "CustomHtml",
] as const;
export type ModuleType = (typeof MODULE_TYPES)[number];

export interface Visibility {
  region?: string[];
  lang?: string[];
  segment?: string[];
}

export interface ExperienceNode {
  id: string;
  /** One of MODULE_TYPES; anything else is skipped with a comment. */
  type: string;
  props?: Record<string, unknown>;
  visibility?: Visibility;
  /** Only consulted to find ad slots; never rendered. */
  children?: ExperienceNode[];
}

export interface ExperienceVariant {
  id: string;
  nodes: ExperienceNode[];
  weight?: number;
}

export interface ExperienceTree {
  nodes: ExperienceNode[];
  variants?: ExperienceVariant[];
  /** language → text key → text, for texts written "i18n:{key}". */
  i18n?: Record<string, Record<string, string>>;
}

export type FieldType = "text" | "email" | "phone" | "date" | "select" | "textarea" | "checkbox" | "file";
export const FIELD_TYPES: readonly FieldType[] = [
  "text",
  "email",
  "phone",
  "date",
  "select",
  "textarea",
  "checkbox",
  "file",
];

export interface FormField {
  name: string;
  label?: string;
  type?: FieldType | string;
  required?: boolean;
  options?: string[];
}

export const SECTION_KEYS = ["points", "tier", "orders", "referral", "wishlist", "profile"] as const;
export type SectionKey = (typeof SECTION_KEYS)[number];
export const SECTION_LABELS: Record<SectionKey, string> = {
  points: "积分余额",
  tier: "会员等级",
  orders: "我的订单",
  referral: "推荐好友",
  wishlist: "我的心愿单",
  profile: "账户资料",
};

export interface VisitContext {
  token?: string;
  /** Destination domains links, embeds and redirects may lead to. */
  allow?: string[];
  brand?: { name?: string; color?: string };
  verify?: { verdict?: string; status?: string };
  lang?: string;
  region?: string;
  segment?: string[];
  apiBase?: string;
  publishableKey?: string;
  sdkUrl?: string;
  ent?: string;
  monetizationBase?: string;
}

export interface RenderResult {
  html: string;
  /** Unknown module types met, in order. */
  skipped: string[];
  /** The chosen variant's id; undefined for the base nodes. */
  variantId?: string;
}
