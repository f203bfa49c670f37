// Pure logic of the experience builder: the module library, canvas moves,
// row summaries, the preview's visit context, embed codes and the checks the
// property editors show.
import { SECTION_KEYS, type SectionKey, type VisitContext } from "@contract/experience/types.ts";
import type { Experience, ExperienceNode, ExperienceTree } from "@contract/experiences.ts";

export const GROUPS = ["内容", "转化与采集", "变现", "会员与忠诚", "高级"] as const;
export type Group = (typeof GROUPS)[number];

export interface LibraryEntry {
  type: string;
  group: Group;
  label: string;
  description: string;
  initialProps: () => Record<string, unknown>;
}

// A 480×270 placeholder drawn inline, so the preview shows it without a network.
const PLACEHOLDER_IMAGE =
  "data:image/svg+xml;utf8," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="480" height="270"><rect width="480" height="270" fill="#f4f4f5"/><text x="240" y="140" font-size="20" text-anchor="middle" fill="#a1a1aa">480 × 270</text></svg>',
  );

export const LIBRARY: readonly LibraryEntry[] = [
  {
    type: "Text",
    group: "内容",
    label: "文本",
    description: "标题/正文",
    initialProps: () => ({ text: "正品验真 · 感谢购买" }),
  },
  {
    type: "Image",
    group: "内容",
    label: "图片",
    description: "产品图/海报",
    initialProps: () => ({ src: PLACEHOLDER_IMAGE, alt: "产品图" }),
  },
  {
    type: "Video",
    group: "内容",
    label: "视频",
    description: "开箱/教程",
    initialProps: () => ({ src: "https://media.brand.example/unboxing.mp4" }),
  },
  {
    type: "Audio",
    group: "内容",
    label: "音频",
    description: "语音说明",
    initialProps: () => ({ src: "https://media.brand.example/guide.mp3" }),
  },
  {
    type: "Document",
    group: "内容",
    label: "文档",
    description: "说明书 PDF",
    initialProps: () => ({ src: "https://www.brand.example/manual.pdf", label: "下载说明书" }),
  },
  {
    type: "Form",
    group: "转化与采集",
    label: "表单",
    description: "留资/问卷",
    initialProps: () => ({
      title: "登记享福利",
      fields: [{ name: "email", label: "邮箱", type: "email", required: true }],
      submitLabel: "提交",
    }),
  },
  {
    type: "Warranty",
    group: "转化与采集",
    label: "保修",
    description: "保修登记",
    initialProps: () => ({
      fields: [
        { name: "email", label: "联系邮箱", type: "email", required: true },
        { name: "serial", label: "产品序列号", type: "text", required: true },
        { name: "purchase_date", label: "购买日期", type: "date", required: true },
      ],
      submitLabel: "登记保修",
    }),
  },
  {
    type: "Discount",
    group: "转化与采集",
    label: "优惠",
    description: "优惠/返利",
    initialProps: () => ({ discountType: "percent", label: "复购专属优惠", cta: "去使用" }),
  },
  {
    type: "Shopping",
    group: "转化与采集",
    label: "购买",
    description: "复购深链",
    initialProps: () => ({ url: "https://shop.brand.example/p/tea-gift-box", label: "复购立享 9 折" }),
  },
  {
    type: "Link",
    group: "转化与采集",
    label: "链接",
    description: "外链按钮",
    initialProps: () => ({ url: "https://www.brand.example", label: "了解品牌" }),
  },
  {
    type: "AdSlot",
    group: "变现",
    label: "广告位",
    description: "变现广告(收入归 monetization)",
    initialProps: () => ({ ad_unit_id: "", format: "banner", min_height: 90 }),
  },
  {
    type: "AccountHub",
    group: "会员与忠诚",
    label: "会员中心",
    description: "积分/等级/订单",
    initialProps: () => ({ title: "我的账户" }),
  },
  {
    type: "Wishlist",
    group: "会员与忠诚",
    label: "心愿单",
    description: "收藏/降价提醒",
    initialProps: () => ({ title: "我的心愿单", shareable: true }),
  },
  {
    type: "ReferralPage",
    group: "会员与忠诚",
    label: "推荐有礼",
    description: "老带新裂变",
    initialProps: () => ({ title: "推荐有礼", rewardLabel: "好友下单,双方各得优惠券", shareable: true }),
  },
  {
    type: "Hub",
    group: "高级",
    label: "链接树",
    description: "品牌 link tree",
    initialProps: () => ({
      links: [
        { label: "官网", url: "https://www.brand.example" },
        { label: "客服", url: "https://support.brand.example" },
      ],
    }),
  },
  {
    type: "iFrame",
    group: "高级",
    label: "嵌入",
    description: "第三方嵌入",
    initialProps: () => ({ src: "https://embed.brand.example/widget" }),
  },
  {
    type: "CustomHtml",
    group: "高级",
    label: "自定义",
    description: "自定义 HTML",
    initialProps: () => ({ html: "<p>自定义内容</p>" }),
  },
];

export const libraryEntry = (type: string) => LIBRARY.find((e) => e.type === type);
export const typeLabel = (type: string) => libraryEntry(type)?.label ?? type;

export function newNodeId(): string {
  return `n_${crypto.randomUUID().slice(0, 8)}`;
}

export function newNode(type: string): ExperienceNode {
  const entry = libraryEntry(type);
  return { id: newNodeId(), type, props: entry ? entry.initialProps() : {} };
}

/** Swaps the module at `index` with its neighbour (`-1` up, `1` down); out of range leaves the list as is. */
export function moveNode<T>(list: readonly T[], index: number, direction: -1 | 1): T[] {
  const other = index + direction;
  if (index < 0 || index >= list.length || other < 0 || other >= list.length) return [...list];
  const next = [...list];
  [next[index], next[other]] = [next[other] as T, next[index] as T];
  return next;
}

/** The canvas row's one-line summary. */
export function nodeSummary(node: ExperienceNode): string {
  const props = node.props ?? {};
  for (const key of ["text", "label", "title", "url", "src"]) {
    const v = props[key];
    if (typeof v === "string" && v.trim()) return v;
  }
  if (Array.isArray(props.fields)) return `${props.fields.length} 个字段`;
  if (Array.isArray(props.links)) return `${props.links.length} 个链接`;
  return node.type;
}

export const PREVIEW_TOKEN = "PREVIEW0000001";
export const PREVIEW_BRAND_COLOR = "#ec4899";

function hostOf(value: unknown): string | undefined {
  if (typeof value !== "string" || !value) return undefined;
  try {
    return new URL(value).hostname || undefined;
  } catch {
    return undefined;
  }
}

/** The preview lets through the hosts typed on the canvas; the live page uses the enterprise's allowlist. */
export function previewContext(name: string, nodes: readonly ExperienceNode[]): VisitContext {
  const hosts = new Set<string>();
  for (const n of nodes) {
    const props = n.props ?? {};
    for (const h of [hostOf(props.url), hostOf(props.src)]) if (h) hosts.add(h);
    if (Array.isArray(props.links))
      for (const l of props.links) {
        const h = hostOf((l as { url?: unknown } | null)?.url);
        if (h) hosts.add(h);
      }
  }
  return {
    token: PREVIEW_TOKEN,
    allow: [...hosts],
    brand: { ...(name.trim() ? { name: name.trim() } : {}), color: PREVIEW_BRAND_COLOR },
    verify: { status: "printed" },
  };
}

/** The tree to save: the stored tree with the canvas as its nodes (variants and translations kept). */
export function treeToSave(base: ExperienceTree | undefined, nodes: ExperienceNode[]): ExperienceTree {
  return { ...(base ?? {}), nodes };
}

export function embedCodes(edge: string, id: string) {
  const e = edge.replace(/\/+$/, "");
  const i = id.trim() || "<EXPERIENCE_ID>";
  return {
    snippet: `<script src="${e}/embed.js" async></script>\n<div data-quorin-exp="${i}"></div>`,
    hosted: `${e}/e/${i}`,
  };
}

export function statusChip(
  status: string,
  version: number,
): { label: string; color: "danger" | "success" | "default" } {
  if (status === "archived") return { label: "已归档退役", color: "danger" };
  if (status === "published") return { label: `已发布 v${version}`, color: "success" };
  return { label: "草稿", color: "default" };
}

/** Experiences the select offers: not archived; published ones marked. */
export function selectable(list: readonly Experience[]) {
  return list
    .filter((e) => e.status !== "archived")
    .map((e) => ({ id: e.id, label: e.status === "published" ? `${e.name} ·已发布` : e.name }));
}

/** The experience to select after a load: the wanted one, else the first not archived. */
export function pickExperience(list: readonly Experience[], wanted?: string): Experience | undefined {
  return (wanted ? list.find((e) => e.id === wanted) : undefined) ?? list.find((e) => e.status !== "archived");
}

export const REDIRECT_HINT = "填写后消费者提交表单即自动前往(如产品说明书页 / App 下载页)";

/** The redirect field's warning, or undefined (also while the field is empty or the allowlist is not loaded). */
export function redirectWarning(value: string, allow: readonly string[] | undefined): string | undefined {
  if (!value.trim() || !allow) return undefined;
  let host: string;
  try {
    host = new URL(value.trim()).hostname.toLowerCase();
  } catch {
    return "需填绝对 URL(https://…)";
  }
  const ok = allow.some((d) => {
    const domain = d.toLowerCase();
    return host === domain || host.endsWith(`.${domain}`);
  });
  return ok ? undefined : "该域名不在扫码目的地白名单,线上提交后将不跳转(可在「白名单」页添加)";
}

/** A positive integer, else undefined (blank, fraction, zero or negative clears the prop). */
export function positiveInt(text: string): number | undefined {
  if (!/^\s*\d+\s*$/.test(text)) return undefined;
  const n = Number(text);
  return Number.isSafeInteger(n) && n > 0 ? n : undefined;
}

/** The ad slot's minimum height: invalid or 0 becomes 90. */
export function minHeight(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) && n > 0 ? n : 90;
}

/** The generic editor's number field: invalid becomes 0. */
export function numberOrZero(text: string): number {
  const n = Number(text);
  return text.trim() !== "" && Number.isFinite(n) ? n : 0;
}

export const FIELD_TYPE_OPTIONS: ReadonlyArray<[string, string]> = [
  ["text", "单行文本"],
  ["email", "邮箱"],
  ["phone", "手机"],
  ["date", "日期"],
  ["select", "下拉选择"],
  ["textarea", "多行文本"],
  ["checkbox", "勾选"],
  ["file", "文件上传"],
];

export interface FieldDraft {
  name: string;
  label: string;
  type: string;
  required?: boolean;
  options?: string[];
}

export const WARRANTY_PRESETS: readonly FieldDraft[] = [
  { name: "email", label: "联系邮箱", type: "email", required: true },
  { name: "serial", label: "产品序列号", type: "text", required: true },
  { name: "purchase_date", label: "购买日期", type: "date", required: true },
  { name: "purchase_channel", label: "购买渠道", type: "select", options: ["Amazon", "品牌官网", "线下门店", "其他"] },
  { name: "order_id", label: "订单号", type: "text" },
  { name: "receipt", label: "购买凭证(小票/订单截图)", type: "file" },
  { name: "phone", label: "手机号", type: "phone" },
];

/** Options typed one per line (or comma-separated): trimmed, blanks and repeats dropped. */
export function parseOptions(text: string): string[] {
  const out: string[] = [];
  for (const piece of text.split(/[\n,，]/)) {
    const o = piece.trim();
    if (o && !out.includes(o)) out.push(o);
  }
  return out;
}

/** A field that cannot be submitted as set up: a select without options. */
export function fieldProblem(field: FieldDraft): string | undefined {
  if (field.type === "select" && !(field.options ?? []).length)
    return field.required ? "必填的下拉选择需要至少一个选项,否则消费者无法提交" : "下拉选择还没有选项";
  return undefined;
}

export const SECTION_ORDER = SECTION_KEYS;

/** The member area's chosen sections: the prop when it is a list (unknown keys dropped), else all six. */
export function chosenSections(value: unknown): SectionKey[] {
  if (!Array.isArray(value)) return [...SECTION_KEYS];
  return value.filter((k): k is SectionKey => (SECTION_KEYS as readonly unknown[]).includes(k));
}

export function toggleSection(chosen: readonly SectionKey[], key: SectionKey): SectionKey[] {
  return chosen.includes(key) ? chosen.filter((k) => k !== key) : [...chosen, key];
}
