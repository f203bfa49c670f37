// The experience renderer: a tree of modules plus a visit context in, a
// complete self-contained HTML page out. Pure (no I/O, no state), so the
// builder's live preview and the simulator's scan landing page render the
// same bytes.
import { cleanCustomHtml } from "./sanitize.ts";
import {
  SECTION_KEYS,
  SECTION_LABELS,
  type ExperienceNode,
  type ExperienceTree,
  type RenderResult,
  type SectionKey,
  type VisitContext,
} from "./types.ts";

export const DEFAULT_BRAND_COLOR = "#14B8A6";
export const DEFAULT_BRAND_NAME = "Pelkor";
const BLOCKED_TITLE = "目的地未在白名单";

// ---- small rules ----------------------------------------------------------

/** 32-bit FNV-1a over the UTF-16 code units of `text`. */
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

const ENTITIES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function escapeHtml(value: string): string {
  return /[&<>"']/.test(value) ? value.replace(/[&<>"']/g, (c) => ENTITIES[c]!) : value;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** The text of a prop: "i18n:{key}" looked up in the tree's texts, other values as their string form. */
export function resolveText(value: unknown, tree: Pick<ExperienceTree, "i18n">, lang?: string): string {
  if (value === undefined || value === null) return "";
  if (typeof value !== "string") return String(value);
  if (!value.startsWith("i18n:")) return value;
  const key = value.slice("i18n:".length);
  const texts = isRecord(tree.i18n) ? tree.i18n : undefined;
  if (!texts) return key;
  const langs = Object.keys(texts);
  const chosen = lang !== undefined && langs.includes(lang) ? lang : langs[0];
  const table = chosen !== undefined ? texts[chosen] : undefined;
  const text = isRecord(table) ? table[key] : undefined;
  return typeof text === "string" ? text : key;
}

/**
 * Allowlist entries in comparable form. A leading "*." (or "*") is removed;
 * an entry left empty, or still holding a wildcard, a slash or an outer dot,
 * is dropped: no entry may match every host.
 */
export function allowlistDomains(allow: readonly unknown[] | undefined): string[] {
  const out: string[] = [];
  for (const raw of allow ?? []) {
    if (typeof raw !== "string") continue;
    let d = raw.trim().toLowerCase();
    if (d.startsWith("*.")) d = d.slice(2);
    else if (d.startsWith("*")) d = d.slice(1);
    if (!d || /[*/\s]/.test(d) || d.startsWith(".") || d.endsWith(".")) continue;
    out.push(d);
  }
  return out;
}

/**
 * Whether a destination may be linked: an absolute http(s) URL whose host is
 * an allowlist domain or a subdomain of one. A host written with a trailing
 * dot never passes (it would slip past the suffix comparison).
 */
export function destinationAllowed(address: unknown, allow: readonly unknown[] | undefined): boolean {
  return allowedBy(address, allowlistDomains(allow));
}

function allowedBy(address: unknown, domains: readonly string[]): boolean {
  if (typeof address !== "string" || address.trim() === "" || domains.length === 0) return false;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return false;
  const host = url.hostname.toLowerCase();
  if (!host || host.endsWith(".")) return false;
  return domains.some((d) => host === d || host.endsWith(`.${d}`));
}

/** Appends quorin_ref={token} (before any fragment) when there is a token. */
export function withAttribution(address: string, token?: string): string {
  if (!token) return address;
  const hash = address.indexOf("#");
  const head = hash >= 0 ? address.slice(0, hash) : address;
  const tail = hash >= 0 ? address.slice(hash) : "";
  return `${head}${head.includes("?") ? "&" : "?"}quorin_ref=${encodeURIComponent(token)}${tail}`;
}

// ---- variants and visibility ---------------------------------------------

function nodeList(value: unknown): ExperienceNode[] {
  return Array.isArray(value) ? (value.filter(isRecord) as unknown as ExperienceNode[]) : [];
}

function weightOf(w: unknown): number {
  return typeof w === "number" && Number.isFinite(w) ? w : 1;
}

/** The nodes a token sees: the base nodes or one of the variants, by weight. */
export function chooseVariant(
  tree: ExperienceTree,
  token: string | undefined,
): { nodes: ExperienceNode[]; variantId?: string } {
  const base = nodeList(tree.nodes);
  const variants = (Array.isArray(tree.variants) ? tree.variants : [])
    .filter(isRecord)
    .filter((v) => weightOf(v.weight) > 0);
  if (variants.length === 0) return { nodes: base };
  const candidates: Array<{ nodes: ExperienceNode[]; weight: number; id?: string }> = [
    { nodes: base, weight: 1 },
    ...variants.map((v) => ({ nodes: nodeList(v.nodes), weight: weightOf(v.weight), id: String(v.id ?? "") })),
  ];
  const total = candidates.reduce((sum, c) => sum + c.weight, 0);
  const point = fnv1a(`exp:variant:${token ?? ""}`) % total;
  let running = 0;
  for (const c of candidates) {
    running += c.weight;
    if (running > point) return c.id === undefined ? { nodes: c.nodes } : { nodes: c.nodes, variantId: c.id };
  }
  return { nodes: base };
}

const stringList = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];

export function isVisible(node: ExperienceNode, ctx: VisitContext): boolean {
  const vis = node.visibility;
  if (!isRecord(vis)) return true;
  const region = stringList(vis.region);
  if (region.length > 0 && (ctx.region === undefined || !region.includes(ctx.region))) return false;
  const lang = stringList(vis.lang);
  if (lang.length > 0 && (ctx.lang === undefined || !lang.includes(ctx.lang))) return false;
  const segment = stringList(vis.segment);
  if (segment.length > 0 && !segment.some((s) => (ctx.segment ?? []).includes(s))) return false;
  return true;
}

// ---- modules ---------------------------------------------------------------

interface Env {
  tree: ExperienceTree;
  ctx: VisitContext;
  skipped: string[];
  /** The context's allowlist, normalised once per render. */
  domains: string[];
}

function texts(env: Env, props: Record<string, unknown>) {
  /** The prop's text, escaped; `fallback` when it resolves to empty. */
  const t = (key: string, fallback = ""): string =>
    escapeHtml(resolveText(props[key], env.tree, env.ctx.lang) || fallback);
  /** The prop's raw text (not escaped). */
  const raw = (key: string): string => resolveText(props[key], env.tree, env.ctx.lang);
  return { t, raw };
}

const attr = escapeHtml;

function cta(env: Env, url: string, label: string): string {
  if (allowedBy(url, env.domains)) {
    const href = attr(withAttribution(url, env.ctx.token));
    return `<a class="zq-cta" href="${href}" target="_blank" rel="noopener noreferrer">${label}</a>`;
  }
  return `<span class="zq-cta zq-blocked" title="${BLOCKED_TITLE}">${label}</span>`;
}

const INPUT_TYPES: Record<string, string> = {
  text: "text",
  email: "email",
  phone: "tel",
  date: "date",
  checkbox: "checkbox",
  file: "file",
};

function formModule(env: Env, props: Record<string, unknown>, kind: "form" | "warranty"): string {
  const { t, raw } = texts(env, props);
  const { ctx } = env;
  const token = ctx.token ?? "";
  const action = raw("action");
  // A stated target is a destination like any other; otherwise the platform's own intake.
  const target = allowedBy(action, env.domains)
    ? action
    : ctx.apiBase
      ? `${ctx.apiBase.replace(/\/$/, "")}/quorin/ingest/form`
      : "/ingest/form";
  const fields = (Array.isArray(props.fields) ? props.fields : []).filter(isRecord);
  let hasFile = false;
  const controls = fields.map((f) => {
    const name = attr(resolveText(f.name, env.tree, ctx.lang));
    const label = escapeHtml(resolveText(f.label, env.tree, ctx.lang) || resolveText(f.name, env.tree, ctx.lang));
    const required = f.required === true ? " required" : "";
    const type = typeof f.type === "string" ? f.type : "text";
    let control: string;
    if (type === "textarea") control = `<textarea name="${name}"${required}></textarea>`;
    else if (type === "select") {
      const options = (Array.isArray(f.options) ? f.options : [])
        .map((o) => escapeHtml(resolveText(o, env.tree, ctx.lang)))
        .map((o) => `<option value="${o}">${o}</option>`)
        .join("");
      control = `<select name="${name}"${required}>${options}</select>`;
    } else {
      const inputType = INPUT_TYPES[type] ?? "text";
      if (inputType === "file") hasFile = true;
      control = `<input type="${inputType}" name="${name}"${required}>`;
    }
    return `<label class="zq-field"><span>${label}</span>${control}</label>`;
  });
  const heading = kind === "warranty" ? "保修登记" : t("title", "登记信息");
  const redirectUrl = raw("success_redirect");
  const redirect = allowedBy(redirectUrl, env.domains) ? withAttribution(redirectUrl, ctx.token) : undefined;
  const hidden: string[] = [];
  if (redirect !== undefined) hidden.push(`<input type="hidden" name="_redirect" value="${attr(redirect)}">`);
  if (ctx.publishableKey) {
    hidden.push(`<input type="hidden" name="publishableKey" value="${attr(ctx.publishableKey)}">`);
    hidden.push(`<input type="hidden" name="_token" value="${attr(token)}">`);
  }
  const redirectAttr = redirect !== undefined ? ` data-zq-redirect="${attr(redirect)}"` : "";
  // Files only travel in a multipart body.
  const enctype = hasFile ? ` enctype="multipart/form-data"` : "";
  return (
    `<form class="zq-form" method="post" action="${attr(target)}" data-token="${attr(token)}" data-kind="${kind}"${redirectAttr}${enctype}>` +
    `<h3>${heading}</h3>${hidden.join("")}${controls.join("")}` +
    `<button class="zq-cta" type="submit">${t("submitLabel", "提交")}</button></form>`
  );
}

function adSlot(env: Env, props: Record<string, unknown>): string {
  const { ctx } = env;
  const unit = resolveText(props.ad_unit_id, env.tree, ctx.lang);
  if (!ctx.ent || !ctx.monetizationBase || !unit) {
    return `<div class="zq-blocked zq-adslot-ph"><span class="zq-adslot-tag">Sponsored</span><span class="zq-adslot-unit">${escapeHtml(unit || "未配置")}</span></div>`;
  }
  const h = props.min_height;
  const height = typeof h === "number" && Number.isFinite(h) && h > 0 ? h : 90;
  const ref = ctx.token ? ` data-pelkor-ref="${attr(ctx.token)}"` : "";
  return `<div class="zq-adslot" data-pelkor-ad-slot="${attr(unit)}" data-pelkor-enterprise="${attr(ctx.ent)}" data-pelkor-height="${height}"${ref}></div>`;
}

function accountHub(env: Env, props: Record<string, unknown>): string {
  const { t } = texts(env, props);
  const chosen = Array.isArray(props.sections)
    ? props.sections.filter((k): k is SectionKey => (SECTION_KEYS as readonly unknown[]).includes(k))
    : [...SECTION_KEYS];
  const cards = chosen
    .map(
      (k) =>
        `<div class="zq-account-card" data-zq-slot="${k}"><span class="zq-account-label">${SECTION_LABELS[k]}</span><span class="zq-account-value" data-zq-bind="${k}">—</span></div>`,
    )
    .join("");
  return `<section class="zq-account" data-zq-account><h2 class="zq-account-title">${t("title", "我的账户")}</h2><div class="zq-account-grid">${cards}</div></section>`;
}

function renderModule(env: Env, node: ExperienceNode): string {
  const props = isRecord(node.props) ? node.props : {};
  const { t, raw } = texts(env, props);
  const { ctx } = env;
  const allowed = (key: string) => allowedBy(raw(key), env.domains);
  switch (node.type) {
    case "Text":
      return `<p class="zq-text">${t("text")}</p>`;
    case "Image":
      return `<img class="zq-img" loading="lazy" src="${t("src")}" alt="${t("alt")}"/>`;
    case "Video":
      return `<video class="zq-video" controls preload="metadata" src="${t("src")}"></video>`;
    case "Audio":
      return `<audio class="zq-audio" controls src="${t("src")}"></audio>`;
    case "Document":
      // A download is a destination too: the same check as every link.
      return allowed("src")
        ? `<a class="zq-doc" href="${t("src")}" download>📄 ${t("label", "下载文档")}</a>`
        : `<span class="zq-doc zq-blocked" title="${BLOCKED_TITLE}">📄 ${t("label", "下载文档")}</span>`;
    case "Link":
      return allowed("url")
        ? `<a class="zq-link" href="${t("url")}" target="_blank" rel="noopener noreferrer">${t("label", raw("url"))}</a>`
        : `<span class="zq-link zq-blocked" title="${BLOCKED_TITLE}">${t("label", "链接")}</span>`;
    case "Shopping":
      return cta(env, raw("url"), t("label", "去购买"));
    case "Discount": {
      const reward = raw("rewardLabel") ? `<p class="zq-discount-reward">${t("rewardLabel")}</p>` : "";
      const shop = raw("shopUrl") ? cta(env, raw("shopUrl"), t("cta", "去使用")) : "";
      return (
        `<section class="zq-discount" data-zq-discount data-token="${attr(ctx.token ?? "")}">` +
        `<span class="zq-discount-label">${t("label", "专属优惠")}</span>${reward}` +
        `<div class="zq-discount-code-box"><code class="zq-discount-code" data-zq-bind="discount-code">领取中…</code>` +
        `<button class="zq-discount-copy" type="button" data-zq-action="copy-discount" data-zq-copy-target="discount-code">复制</button></div>` +
        `${shop}</section>`
      );
    }
    case "iFrame":
      // Scripts may run inside an embed, but never with this page's origin.
      return allowed("src")
        ? `<iframe class="zq-iframe" src="${t("src")}" sandbox="allow-scripts" loading="lazy"></iframe>`
        : `<div class="zq-blocked">嵌入内容未在白名单</div>`;
    case "CustomHtml":
      return `<div class="zq-custom">${cleanCustomHtml(raw("html"))}</div>`;
    case "Form":
      return formModule(env, props, "form");
    case "Warranty":
      return formModule(env, props, "warranty");
    case "AdSlot":
      return adSlot(env, props);
    case "Hub": {
      const links = (Array.isArray(props.links) ? props.links : []).filter(isRecord).map((l) => {
        const url = resolveText(l.url, env.tree, ctx.lang);
        const label = escapeHtml(resolveText(l.label, env.tree, ctx.lang) || url);
        return allowedBy(url, env.domains)
          ? `<a class="zq-hub-link" href="${attr(url)}" target="_blank" rel="noopener noreferrer">${label}</a>`
          : `<span class="zq-hub-link zq-blocked">${label}</span>`;
      });
      return `<nav class="zq-hub">${links.join("")}</nav>`;
    }
    case "AccountHub":
      return accountHub(env, props);
    case "Wishlist": {
      const share =
        props.shareable === true
          ? `<div class="zq-wishlist-share"><button class="zq-cta" type="button" data-zq-action="share-wishlist">分享心愿单</button><a class="zq-wishlist-share-url" data-zq-bind="wishlist-share" href="#">—</a></div>`
          : "";
      return (
        `<section class="zq-wishlist" data-zq-wishlist><h2 class="zq-wishlist-title">${t("title", "我的心愿单")}</h2>` +
        `<button class="zq-cta" type="button" data-zq-action="add-wishlist">加入心愿单</button><ul class="zq-wishlist-items" data-zq-bind="wishlist"></ul>` +
        `${share}</section>`
      );
    }
    case "ReferralPage": {
      const reward = raw("rewardLabel") ? `<p class="zq-referral-reward">${t("rewardLabel")}</p>` : "";
      const share =
        props.shareable === false
          ? ""
          : `<div class="zq-referral-share"><button class="zq-referral-share-btn" type="button" data-zq-action="share-referral">分享推荐链接</button><a class="zq-referral-link" data-zq-bind="referral-link" href="#">—</a><span class="zq-referral-code" data-zq-bind="referral-code">—</span></div>`;
      const shop = raw("shopUrl") ? cta(env, raw("shopUrl"), t("shopCta", "立即购买")) : "";
      return `<section class="zq-referral" data-zq-referral><h2 class="zq-referral-title">${t("title", "推荐有礼")}</h2>${reward}${share}${shop}</section>`;
    }
    default: {
      const type = String(node.type);
      env.skipped.push(type);
      // Escaped: a type holding "-->" must not end the comment.
      return `<!-- skipped unknown module: ${escapeHtml(type)} -->`;
    }
  }
}

// ---- body and page ---------------------------------------------------------

export function renderBody(tree: ExperienceTree, ctx: VisitContext = {}): RenderResult {
  const safeTree: ExperienceTree = isRecord(tree) ? tree : { nodes: [] };
  const { nodes, variantId } = chooseVariant(safeTree, ctx.token);
  const env: Env = { tree: safeTree, ctx, skipped: [], domains: allowlistDomains(ctx.allow) };
  const html = nodes
    .filter((n) => isVisible(n, ctx))
    .map((n) => renderModule(env, n))
    .join("\n");
  return variantId === undefined ? { html, skipped: env.skipped } : { html, skipped: env.skipped, variantId };
}

function containsAdSlot(nodes: unknown): boolean {
  return nodeList(nodes).some((n) => n.type === "AdSlot" || containsAdSlot(n.children));
}

/** Whether an AdSlot occurs anywhere: base nodes, variants, children. */
export function treeHasAdSlot(tree: ExperienceTree): boolean {
  if (!isRecord(tree)) return false;
  if (containsAdSlot(tree.nodes)) return true;
  return (Array.isArray(tree.variants) ? tree.variants : []).filter(isRecord).some((v) => containsAdSlot(v.nodes));
}

function originOf(address: string | undefined, httpsOnly = false): string | undefined {
  if (!address) return undefined;
  try {
    const url = new URL(address);
    if (httpsOnly && url.protocol !== "https:") return undefined;
    if (url.origin === "null") return undefined;
    return url.origin;
  } catch {
    return undefined;
  }
}

export interface PagePolicy {
  csp: string;
  sdkOrigin?: string;
  monetizationOrigin?: string;
}

/** The content security policy of a page and the script origins it admits. */
export function pagePolicy(tree: ExperienceTree, ctx: VisitContext): PagePolicy {
  // The member SDK runs with the page's data: only from an https address.
  const sdkOrigin = originOf(ctx.sdkUrl, true);
  const monetizationOrigin =
    ctx.ent && ctx.monetizationBase && treeHasAdSlot(tree) ? originOf(ctx.monetizationBase) : undefined;
  const connect = ["'self'"];
  if (sdkOrigin) {
    connect.push(sdkOrigin);
    const api = originOf(ctx.apiBase);
    if (api && api !== sdkOrigin) connect.push(api);
  }
  const frame = monetizationOrigin ? `frame-src https: ${monetizationOrigin}` : "frame-src https:";
  const scriptOrigins = [sdkOrigin, monetizationOrigin].filter((o): o is string => !!o);
  const script = scriptOrigins.length ? `script-src 'self' ${scriptOrigins.join(" ")}` : "script-src 'none'";
  const csp =
    `default-src 'self'; img-src https: data:; media-src https:; style-src 'self' 'unsafe-inline'; ` +
    `connect-src ${connect.join(" ")}; ${frame}; ${script}; base-uri 'none'; form-action 'self' https:;`;
  return { csp, ...(sdkOrigin ? { sdkOrigin } : {}), ...(monetizationOrigin ? { monetizationOrigin } : {}) };
}

export interface Badge {
  text: string;
  color: string;
  tint: string;
}

/** The authenticity badge for the scan's verification outcome. */
export function verificationBadge(verify: VisitContext["verify"]): Badge | undefined {
  if (!verify) return undefined;
  if (verify.verdict === "suspicious") return { text: "可疑 · 请谨慎", color: "#F43F5E", tint: "rgba(244,63,94,0.1)" };
  if (verify.verdict === "invalid" || verify.status === "void")
    return { text: "无效码", color: "#8E8EA0", tint: "rgba(142,142,160,0.12)" };
  if (verify.status === "active") return { text: "已激活 · 非首次", color: "#F97316", tint: "rgba(249,115,22,0.1)" };
  return { text: "正品 · 首次激活", color: "#10B981", tint: "rgba(16,185,129,0.1)" };
}

/** The brand colour: a hex colour only (it goes into the style sheet). */
export function brandColor(color: unknown): string {
  return typeof color === "string" && /^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(color)
    ? color
    : DEFAULT_BRAND_COLOR;
}

function styleSheet(color: string): string {
  return [
    `:root{--zq:${color}}`,
    "*{box-sizing:border-box}",
    "html,body{margin:0;padding:0}",
    'body{background:#f6f7f8;font-family:-apple-system,BlinkMacSystemFont,"PingFang SC","Noto Sans CJK SC",sans-serif;color:#18181b;line-height:1.5}',
    ".zq-wrap{max-width:480px;margin:0 auto;background:#fff;min-height:100vh;padding:16px}",
    ".zq-head{font-size:16px;color:var(--zq);padding:4px 0 12px}",
    ".zq-badge{display:inline-block;border-radius:999px;padding:4px 12px;font-size:13px;font-weight:600;margin-bottom:12px}",
    ".zq-body{display:flex;flex-direction:column;gap:12px}",
    ".zq-text{margin:0;font-size:15px}",
    ".zq-cta{display:inline-block;background:var(--zq);color:#fff;font-weight:700;font-size:14px;border:0;border-radius:10px;padding:10px 16px;text-align:center;text-decoration:none;cursor:pointer}",
    ".zq-link{color:var(--zq);text-decoration:underline}",
    ".zq-blocked{color:#a1a1aa;text-decoration:line-through}",
    ".zq-img,.zq-video,.zq-iframe{width:100%;border-radius:10px;border:0;display:block}",
    ".zq-iframe{min-height:200px}",
    ".zq-audio{width:100%}",
    ".zq-doc{color:var(--zq)}",
    ".zq-adslot-ph{min-height:72px;border:1px dashed #d4d4d8;border-radius:10px;display:flex;align-items:center;justify-content:center;gap:8px;text-decoration:none;background:repeating-linear-gradient(45deg,#fafafa,#fafafa 8px,#f4f4f5 8px,#f4f4f5 16px)}",
    ".zq-adslot-tag{font-size:11px;text-transform:uppercase}",
    ".zq-form{border:1px solid #e4e4e7;border-radius:12px;padding:14px;display:flex;flex-direction:column;gap:10px}",
    ".zq-form h3{margin:0;font-size:16px}",
    ".zq-field{display:flex;flex-direction:column;gap:4px;font-size:13px}",
    ".zq-field input,.zq-field select,.zq-field textarea{font:inherit;padding:8px;border:1px solid #d4d4d8;border-radius:8px}",
    ".zq-discount{border:1px dashed var(--zq);border-radius:12px;padding:14px;display:flex;flex-direction:column;gap:8px}",
    ".zq-discount-label{font-weight:700}",
    ".zq-discount-reward,.zq-referral-reward{margin:0;font-size:13px;color:#52525b}",
    ".zq-discount-code-box{display:flex;gap:8px;align-items:center}",
    ".zq-discount-code{font-size:18px;font-weight:700;color:var(--zq)}",
    ".zq-hub{display:flex;flex-direction:column;gap:8px}",
    ".zq-hub-link{display:block;border:1px solid #e4e4e7;border-radius:10px;padding:10px;text-align:center;color:var(--zq);text-decoration:none}",
    ".zq-account-title,.zq-wishlist-title,.zq-referral-title{font-size:16px;margin:0 0 8px}",
    ".zq-account-grid{display:grid;grid-template-columns:1fr 1fr;gap:8px}",
    ".zq-account-card{border:1px solid #e4e4e7;border-radius:10px;padding:10px;display:flex;flex-direction:column}",
    ".zq-account-label{font-size:12px;color:#71717a}",
    ".zq-account-value{font-size:18px;font-weight:700;color:var(--zq)}",
    ".zq-wishlist-share,.zq-referral-share{display:flex;flex-direction:column;gap:6px;margin-top:8px}",
    ".zq-custom{overflow-wrap:anywhere}",
  ].join("");
}

export function renderPage(tree: ExperienceTree, ctx: VisitContext = {}): RenderResult {
  const body = renderBody(tree, ctx);
  const color = brandColor(ctx.brand?.color);
  const name = escapeHtml(ctx.brand?.name || DEFAULT_BRAND_NAME);
  const policy = pagePolicy(tree, ctx);
  const sdk = policy.sdkOrigin
    ? `<script src="${attr(ctx.sdkUrl ?? "")}" data-zq-token="${attr(ctx.token ?? "")}"` +
      (ctx.apiBase ? ` data-zq-api="${attr(ctx.apiBase)}"` : "") +
      (ctx.publishableKey ? ` data-zq-pk="${attr(ctx.publishableKey)}"` : "") +
      ` defer></script>`
    : "";
  const monetization = policy.monetizationOrigin
    ? `<script src="${attr(policy.monetizationOrigin)}/api/v1/monetization/embed.js" async></script>`
    : "";
  const badge = verificationBadge(ctx.verify);
  const badgeHtml = badge
    ? `<div class="zq-badge" style="background:${badge.tint};color:${badge.color}">${badge.text}</div>`
    : "";
  const html =
    `<!doctype html><html lang="${attr(ctx.lang || "zh")}"><head><meta charset="utf-8">` +
    `<meta name="viewport" content="width=device-width,initial-scale=1">` +
    `<meta http-equiv="Content-Security-Policy" content="${attr(policy.csp)}">` +
    `<title>${name}</title><style>${styleSheet(color)}</style></head>` +
    `<body><div class="zq-wrap"><div class="zq-head"><b>${name}</b></div>${badgeHtml}<div class="zq-body">${body.html}</div></div>` +
    `${sdk}${monetization}</body></html>`;
  return body.variantId === undefined
    ? { html, skipped: body.skipped }
    : { html, skipped: body.skipped, variantId: body.variantId };
}
