// Rules of the integrations, credentials and domains pages: labels and
// colours, the embed snippets, the credential cards' save rule and the domain
// list's polling.
import type { CredentialField, CredentialRow } from "../../api/credentials";
import { SCOPE_KEY } from "../../api/credentials";
import type { CustomDomain } from "../../api/domains";
import type { AllowlistEntry } from "../../api/allowlist";
import type { StoreConnection } from "../../api/integrations";
import type { ChipColor } from "../../kit";

// --- store connections --------------------------------------------------------

const PLATFORM_LABELS: Record<string, string> = {
  shopify: "Shopify",
  shoplazza: "Shoplazza",
  woo: "WooCommerce",
  custom: "自定义",
};

export function platformLabel(platform: string): string {
  return PLATFORM_LABELS[platform] ?? platform;
}

/** Platforms installed by app authorisation (one-click install). */
export function hasApp(platform: string): boolean {
  return platform === "shopify" || platform === "shoplazza";
}

const CONNECTION_STATUS: Record<string, { label: string; color: ChipColor }> = {
  connected: { label: "已连接", color: "success" },
  disconnected: { label: "未连接", color: "default" },
  error: { label: "异常", color: "danger" },
};

export function connectionStatus(status: string): { label: string; color: ChipColor } {
  return CONNECTION_STATUS[status] ?? { label: status, color: "default" };
}

/** Marked connected by hand, with nothing real behind it. */
export function isPlaceholder(c: Pick<StoreConnection, "status" | "credentialRef">): boolean {
  return c.status === "connected" && !c.credentialRef;
}

export function connectionTiles(list: readonly StoreConnection[]) {
  return {
    total: list.length,
    connected: list.filter((c) => c.status === "connected").length,
    failing: list.filter((c) => c.status === "error").length,
  };
}

// --- allowlist ----------------------------------------------------------------

const SOURCES: Record<string, { label: string; color: ChipColor }> = {
  manual: { label: "手工", color: "default" },
  site: { label: "独立站", color: "primary" },
  platform_app: { label: "平台应用", color: "secondary" },
};

export function allowlistSource(source: string): { label: string; color: ChipColor } {
  return SOURCES[source] ?? SOURCES.manual!;
}

/** Only manual entries can be removed; the others are synchronised. */
export function isRemovable(entry: Pick<AllowlistEntry, "source">): boolean {
  return !(entry.source in SOURCES) || entry.source === "manual";
}

// --- embed wizard -------------------------------------------------------------

export type TierKey = "badge" | "inline" | "full" | "headless" | "platform-app";

export interface Tier {
  key: TierKey;
  label: string;
  suits: string;
  fusion: number;
  note: string;
}

export const TIERS: readonly Tier[] = [
  { key: "badge", label: "徽标", suits: "任意站 · 零开发", fusion: 1, note: "轻量验真链接,复制即用" },
  {
    key: "inline",
    label: "原生徽标",
    suits: "任意站 · 想融入设计",
    fusion: 3,
    note: "Web Component,继承宿主字体,可用 CSS 变量改色",
  },
  {
    key: "full",
    label: "完整体验页",
    suits: "任意站 · 要整页体验",
    fusion: 2,
    note: "sandbox iframe,验真/表单/抽奖整页",
  },
  {
    key: "headless",
    label: "headless SDK",
    suits: "headless 前端团队",
    fusion: 4,
    note: "UI 全自渲染;需先配来源白名单",
  },
  {
    key: "platform-app",
    label: "平台 App",
    suits: "Shopify / Shoplazza",
    fusion: 4,
    note: "应用市场一键安装,主题编辑器拖块",
  },
];

export const TOKEN_PLACEHOLDER = "<TOKEN>";
export const PK_PLACEHOLDER = "<PUBLISHABLE_KEY>";

// Typed values go into quoted HTML attributes and JavaScript strings of code
// that other people paste into their sites: they must not break out of them.
const attr = (s: string) =>
  s.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const jsString = (s: string) => JSON.stringify(s).slice(1, -1).replace(/'/g, "\\'").replace(/</g, "\\u003c");

export interface SnippetInput {
  edge: string;
  api: string;
  token: string;
  pk: string;
}

/** The wizard's code for a tier, line by line. */
export function snippetLines(tier: TierKey, input: SnippetInput): string[] {
  const edge = input.edge.replace(/\/+$/, "");
  const typedToken = input.token.trim();
  const typedPk = input.pk.trim();
  const script = `<script src="${attr(edge)}/embed.js" async></script>`;
  const token = typedToken ? attr(typedToken) : TOKEN_PLACEHOLDER;
  switch (tier) {
    case "badge":
      return [script, `<span data-quorin-token="${token}"></span>`];
    case "inline":
      return [
        script,
        `<span data-quorin-token="${token}" data-quorin-mode="inline"></span>`,
        '<!-- 主题:<span style="--quorin-bg:#eef;--quorin-fg:#225;--quorin-radius:8px"> 包裹即可 -->',
      ];
    case "full":
      return [script, `<div data-quorin-token="${token}" data-quorin-mode="full"></div>`];
    case "headless":
      return [
        "import { createPelkorClient } from '@pelkor/embed-sdk';",
        "",
        "const pelkor = createPelkorClient({",
        `  apiBase: '${jsString(input.api)}',`,
        `  edgeBase: '${jsString(edge)}',`,
        `  publishableKey: '${typedPk ? jsString(typedPk) : PK_PLACEHOLDER}',`,
        "});",
        "",
        `const { verdict } = await pelkor.quorin.verify('${typedToken ? jsString(typedToken) : TOKEN_PLACEHOLDER}');`,
      ];
    case "platform-app":
      return ["// 平台 App 无需手贴代码 —— 在「新增连接」选平台后一键安装,", "// 授权回调后自动注入体验块。"];
  }
}

// --- credentials --------------------------------------------------------------

export const CREDENTIAL_GROUPS: ReadonlyArray<{ key: string; label: string; platforms: readonly string[] }> = [
  { key: "ads", label: "广告回灌", platforms: ["meta", "tiktok", "google"] },
  { key: "store", label: "商店 / 复购", platforms: ["shopify", "shoplazza", "woo"] },
  { key: "ocr", label: "小票 OCR", platforms: ["veryfi"] },
];

/** The groups with the platforms the answer holds, in the groups' order. */
export function groupRows(rows: readonly CredentialRow[]) {
  return CREDENTIAL_GROUPS.map((g) => ({
    ...g,
    rows: g.platforms.map((p) => rows.find((r) => r.platform === p)).filter((r): r is CredentialRow => !!r),
  })).filter((g) => g.rows.length > 0);
}

export function isPlatformScope(row: Pick<CredentialRow, "configured" | "metadata">): boolean {
  return row.configured && row.metadata?.[SCOPE_KEY] === "platform";
}

export function credentialChip(row: Pick<CredentialRow, "configured" | "metadata">): {
  label: string;
  color: ChipColor;
} {
  if (isPlatformScope(row)) return { label: "平台级", color: "success" };
  return row.configured ? { label: "已配", color: "success" } : { label: "未配", color: "default" };
}

export const isSecretField = (f: CredentialField) => f.isSecret === true || f.sensitive === true;

/** The metadata lines shown on a configured card (never the scope marker). */
export function metadataLines(row: Pick<CredentialRow, "metadata">): string[] {
  return Object.entries(row.metadata ?? {})
    .filter(([k]) => k !== SCOPE_KEY)
    .map(([k, v]) => `${k}: ${v}`);
}

/** Only the typed values, by field name. */
export function typedFields(values: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(values).filter(([, v]) => v.trim() !== ""));
}

/**
 * Whether "保存" may be pressed: once the platform's first secret field is
 * typed; a platform with no secret field at all once anything is typed.
 */
export function canSave(fields: readonly CredentialField[], values: Record<string, string>): boolean {
  const secret = fields.find((f) => f.isSecret === true) ?? fields.find(isSecretField);
  if (secret) return (values[secret.name] ?? "").trim() !== "";
  return Object.keys(typedFields(values)).length > 0;
}

// --- domains ------------------------------------------------------------------

const DOMAIN_STATUS: Record<string, { label: string; color: ChipColor }> = {
  pending: { label: "待验证", color: "default" },
  verifying: { label: "验证中", color: "warning" },
  active: { label: "已生效", color: "success" },
  error: { label: "异常", color: "danger" },
};

const TLS_STATUS: Record<string, { label: string; color: ChipColor }> = {
  pending: { label: "待签发", color: "warning" },
  verifying: { label: "签发中", color: "warning" },
  active: { label: "已签发", color: "success" },
  error: { label: "异常", color: "danger" },
};

export function domainStatus(status: string) {
  return DOMAIN_STATUS[status] ?? { label: status, color: "default" as ChipColor };
}

export function tlsStatus(status: string | undefined) {
  if (!status) return { label: "—", color: "default" as ChipColor };
  return TLS_STATUS[status] ?? { label: status, color: "default" as ChipColor };
}

export const POLL_MS = 8000;

const inFlight = (s: string | undefined) => s === "pending" || s === "verifying";

export function tlsInFlight(d: Pick<CustomDomain, "tlsStatus">): boolean {
  return inFlight(d.tlsStatus);
}

/** Poll while any domain or certificate is pending or in progress. */
export function needsPolling(list: readonly Pick<CustomDomain, "status" | "tlsStatus">[] | undefined): boolean {
  return (list ?? []).some((d) => inFlight(d.status) || inFlight(d.tlsStatus));
}

export interface DnsRecord {
  type: "CNAME" | "TXT";
  host: string;
  value: string;
}

export function dnsRecords(d: Pick<CustomDomain, "hostname" | "cnameTarget" | "verifyToken">): DnsRecord[] {
  const out: DnsRecord[] = [];
  if (d.cnameTarget) out.push({ type: "CNAME", host: d.hostname, value: d.cnameTarget });
  if (d.verifyToken) out.push({ type: "TXT", host: "_quorin-verify", value: d.verifyToken });
  return out;
}

/** Domains the DNS guide lists: not active, with something to configure. */
export function guideDomains<T extends Pick<CustomDomain, "status" | "cnameTarget" | "verifyToken">>(
  list: readonly T[],
): T[] {
  return list.filter((d) => d.status !== "active" && (!!d.cnameTarget || !!d.verifyToken));
}

export function deleteBody(d: Pick<CustomDomain, "hostname" | "status">): string {
  return (
    `确认删除 ${d.hostname}?` +
    (d.status === "active"
      ? " 该域名已生效,删除后将立即中断所有通过它访问的站点与扫码落地页。"
      : " 删除后需重新添加并重走 DNS 验证流程。")
  );
}

/** Darker text for flat danger chips (the lighter one falls short of 4.5:1). */
export function chipText(color: ChipColor): { content: string } | undefined {
  return color === "danger" ? { content: "text-danger-700" } : undefined;
}
