// The rules of the configuration and audit pages: protocol detection, what a
// save sends (and which secrets it keeps), money and day formats, audit
// paging, notification switch precedence, quiet-hour times, export names.
import type { SsoConfigReply, SsoSaveRequest } from "@contract/admin/sso.ts";
import {
  CLOUD_PROVIDER_EXTRAS,
  type CreateCloudAccountRequest,
  type CreateCloudCredentialRequest,
  type UpdateCloudAccountRequest,
  type UpdateCloudCredentialRequest,
} from "@contract/admin/cloud.ts";
import type { AuditEntryReply, AuditPageReply } from "@contract/admin/audit-log.ts";
import type {
  NotificationCatalogEntry,
  NotificationChannel,
  NotificationPreference,
  SaveQuietHoursRequest,
} from "@contract/admin/notification-preferences.ts";

// --- single sign-on -------------------------------------------------------

export type SsoProtocol = "oidc" | "saml";

/** "oidc" when `provider` (or `protocol`) reads oidc in any case, otherwise "saml". */
export function ssoProtocol(c: Pick<SsoConfigReply, "provider" | "protocol">): SsoProtocol {
  return (c.provider ?? c.protocol ?? "").trim().toLowerCase() === "oidc" ? "oidc" : "saml";
}

export interface SsoForm {
  name: string;
  protocol: SsoProtocol;
  issuer: string;
  clientId: string;
  clientSecret: string;
  discoveryUrl: string;
  idpEntityId: string;
  idpSsoUrl: string;
  idpX509Cert: string;
  isEnabled: boolean;
  enforceLogin: boolean;
}

export function ssoForm(existing?: SsoConfigReply): SsoForm {
  const c = existing?.config ?? {};
  return {
    name: existing?.name ?? "",
    protocol: existing ? ssoProtocol(existing) : "oidc",
    issuer: c.issuer ?? "",
    clientId: c.clientId ?? "",
    // Secrets are never preset: the field stays blank and blank keeps the stored value.
    clientSecret: "",
    discoveryUrl: c.discoveryUrl ?? "",
    idpEntityId: c.idpEntityId ?? "",
    idpSsoUrl: c.idpSsoUrl ?? "",
    idpX509Cert: "",
    isEnabled: existing?.isEnabled ?? false,
    enforceLogin: existing?.enforceLogin ?? false,
  };
}

/** Whether the stored configuration has the secret (OIDC) or certificate (SAML). */
export function ssoHasStoredSecret(existing: SsoConfigReply | undefined, protocol: SsoProtocol): boolean {
  if (!existing || ssoProtocol(existing) !== protocol) return false;
  return protocol === "oidc"
    ? existing.clientSecretSet === true || Boolean(existing.config?.clientSecret)
    : existing.idpX509CertSet === true || Boolean(existing.config?.idpX509Cert);
}

/**
 * The body a save sends, or the message that refuses it. A blank secret or
 * certificate when editing is left out: the platform keeps the stored one
 * (the secret is never read back, so there is nothing to send back).
 */
export function ssoRequest(form: SsoForm, editing: boolean): { body: SsoSaveRequest } | { error: string } {
  const name = form.name.trim();
  if (!name) return { error: "请填写配置名称。" };
  const base = { provider: form.protocol, name, isEnabled: form.isEnabled, enforceLogin: form.enforceLogin };
  if (form.protocol === "oidc") {
    const issuer = form.issuer.trim();
    const clientId = form.clientId.trim();
    if (!issuer || !clientId) return { error: "OIDC 需填写 Issuer 与 Client ID。" };
    if (!editing && !form.clientSecret) return { error: "Client Secret 必填。" };
    const discoveryUrl = form.discoveryUrl.trim();
    return {
      body: {
        ...base,
        config: {
          issuer,
          clientId,
          ...(discoveryUrl ? { discoveryUrl } : {}),
          ...(form.clientSecret ? { clientSecret: form.clientSecret } : {}),
        },
      },
    };
  }
  const idpEntityId = form.idpEntityId.trim();
  const idpSsoUrl = form.idpSsoUrl.trim();
  if (!idpEntityId || !idpSsoUrl) return { error: "SAML 需填写 IdP Entity ID 与 IdP SSO URL。" };
  const cert = form.idpX509Cert.trim();
  if (!editing && !cert) return { error: "IdP X.509 证书必填。" };
  return { body: { ...base, config: { idpEntityId, idpSsoUrl, ...(cert ? { idpX509Cert: cert } : {}) } } };
}

// --- cloud credentials ------------------------------------------------------

/** How a provider takes its keys: a key pair, a single API key, or a service-account JSON. */
export type KeyKind = "pair" | "apiKey" | "serviceAccount";

export function keyKind(provider: string): KeyKind {
  return provider === "rainyun" ? "apiKey" : provider === "google" ? "serviceAccount" : "pair";
}

/** The provider's extra fields in order, each with whether creation needs it. */
export function extraFields(provider: string): Array<{ key: string; required: boolean }> {
  const def = CLOUD_PROVIDER_EXTRAS[provider];
  if (!def) return [];
  return [
    ...def.required.map((key) => ({ key, required: true })),
    ...def.optional.map((key) => ({ key, required: false })),
  ];
}

export interface CredentialForm {
  name: string;
  provider: string;
  accessKeyId: string;
  accessKeySecret: string;
  /** Extra fields by key, as typed (google's service-account JSON among them). */
  extras: Record<string, string>;
}

export const credentialForm = (existing?: { name?: string; provider?: string }): CredentialForm => ({
  name: existing?.name ?? "",
  provider: existing?.provider ?? "aliyun",
  // Keys are never preset: blank keeps the stored ones.
  accessKeyId: "",
  accessKeySecret: "",
  extras: {},
});

export function isJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

/**
 * The body a credential save sends, or the message that refuses it. Editing
 * sends a key only when typed and the extras only when one is typed (then
 * the whole group, which must be complete).
 */
export function credentialRequest(
  form: CredentialForm,
  editing: boolean,
): { create: CreateCloudCredentialRequest } | { update: UpdateCloudCredentialRequest } | { error: string } {
  const name = form.name.trim();
  if (!name) return { error: "请填写凭证名称。" };
  const fields = extraFields(form.provider);
  const extraConfig: Record<string, string> = {};
  for (const f of fields) {
    const v = (form.extras[f.key] ?? "").trim();
    if (v) extraConfig[f.key] = v;
  }
  const anyExtra = Object.keys(extraConfig).length > 0;
  if ((!editing || anyExtra) && fields.some((f) => f.required && !extraConfig[f.key])) {
    return { error: "请填写完整的平台配置必填字段" };
  }
  if (extraConfig.serviceAccountJson !== undefined && !isJson(extraConfig.serviceAccountJson)) {
    return { error: "JSON 格式错误" };
  }
  const kind = keyKind(form.provider);
  const keyId = kind === "pair" ? form.accessKeyId.trim() : "";
  const secret = kind === "serviceAccount" ? "" : form.accessKeySecret;
  if (editing) {
    return {
      update: {
        name,
        ...(keyId ? { accessKeyId: keyId } : {}),
        ...(secret ? { accessKeySecret: secret } : {}),
        ...(anyExtra ? { extraConfig } : {}),
      },
    };
  }
  if (kind === "apiKey" && !secret) return { error: "请填写 API Key。" };
  if (kind === "pair" && (!keyId || !secret)) return { error: "请填写 AccessKeyId 与 AccessKeySecret。" };
  return {
    create: {
      name,
      provider: form.provider,
      accessKeyId: keyId,
      accessKeySecret: secret,
      ...(anyExtra ? { extraConfig } : {}),
    },
  };
}

/** "active" verified, "invalid" failed, anything else unverified. */
export function credentialStatus(status: string | undefined): "active" | "invalid" | "pending" {
  return status === "active" || status === "invalid" ? status : "pending";
}

// --- cloud accounts ---------------------------------------------------------

/** The currency and a space, then at most two decimals in the user's number format; "—" when unknown. */
export function formatMoney(amount: number | null | undefined, currency?: string, locale?: string): string {
  if (amount === null || amount === undefined || !Number.isFinite(amount)) return "—";
  const n = new Intl.NumberFormat(locale, { maximumFractionDigits: 2 }).format(amount);
  return currency ? `${currency} ${n}` : n;
}

export function formatDays(days: number | null | undefined): string {
  return days === null || days === undefined || !Number.isFinite(days) ? "—" : days.toFixed(1);
}

/** Fewer than 7 days left warrants the warning next to the status. */
export const lowOnDays = (days: number | null | undefined) => typeof days === "number" && days < 7;

/** Regions typed as text: split on commas and line breaks, trimmed, empties dropped. */
export function parseRegions(text: string): string[] {
  return text
    .split(/[,\n\r]/)
    .map((r) => r.trim())
    .filter(Boolean);
}

/** A budget field: blank → none; otherwise a number that is not negative. */
export function parseBudget(text: string): { value: number | null } | { error: string } {
  const t = text.trim();
  if (t === "") return { value: null };
  const n = Number(t);
  return Number.isFinite(n) && n >= 0 ? { value: n } : { error: "请填写有效的预算金额(非负数)。" };
}

export interface AccountForm {
  name: string;
  credentialId: string;
  budget: string;
  regions: string;
}

export const accountForm = (existing?: {
  name?: string;
  credentialId?: string;
  budgetAmount?: number;
  regionList?: string[];
}): AccountForm => ({
  name: existing?.name ?? "",
  credentialId: existing?.credentialId ?? "",
  budget: existing?.budgetAmount === undefined ? "" : String(existing.budgetAmount),
  regions: (existing?.regionList ?? []).join(", "),
});

/** The body an account save sends, or the message that refuses it. */
export function accountRequest(
  form: AccountForm,
  editing: boolean,
): { create: CreateCloudAccountRequest } | { update: UpdateCloudAccountRequest } | { error: string } {
  const name = form.name.trim();
  if (!name) return { error: "请填写账户名称。" };
  const budget = parseBudget(form.budget);
  if ("error" in budget) return budget;
  const regionList = parseRegions(form.regions);
  if (editing) return { update: { name, budgetAmount: budget.value, regionList } };
  if (!form.credentialId) return { error: "请选择一对关联凭证。" };
  return {
    create: {
      name,
      credentialId: form.credentialId,
      ...(budget.value === null ? {} : { budgetAmount: budget.value }),
      regionList,
    },
  };
}

export type AccountStatus = "active" | "invalid" | "error" | "unchecked";
export function accountStatus(status: string | undefined): AccountStatus {
  return status === "active" || status === "invalid" || status === "error" ? status : "unchecked";
}

/** The diagnosis tone: ok positive, warning caution, anything else critical. */
export function diagnosisLevel(status: string | undefined): "ok" | "warning" | "error" {
  return status === "ok" || status === "warning" ? status : "error";
}

// --- audit log ------------------------------------------------------------

export const AUDIT_PAGE_SIZE = 25;

export interface AuditPage {
  rows: AuditEntryReply[];
  total: number;
}

/** A plain list, or `data`/`rows` with `total` (the rows' length when `total` is not a number). */
export function readAuditPage(reply: AuditPageReply): AuditPage {
  if (Array.isArray(reply)) return { rows: reply, total: reply.length };
  const rows = reply.data ?? reply.rows ?? [];
  return { rows, total: typeof reply.total === "number" ? reply.total : rows.length };
}

export const pageCount = (total: number) => Math.max(1, Math.ceil(total / AUDIT_PAGE_SIZE));
export const pageOffset = (page: number) => (page - 1) * AUDIT_PAGE_SIZE;

export const auditEntryKey = (e: Pick<AuditEntryReply, "source" | "id">) => `${e.source}:${e.id}`;

/** The user agent of an entry, from `after`. */
export function userAgentOf(e: AuditEntryReply): string | undefined {
  const a = e.after ?? {};
  const ua = a.ua ?? a.userAgent ?? a.user_agent;
  return typeof ua === "string" && ua ? ua : undefined;
}

export const isTruncated = (v: Record<string, unknown> | null | undefined) => Boolean(v && v._truncated);
export const hasContent = (v: Record<string, unknown> | null | undefined): v is Record<string, unknown> =>
  Boolean(v && Object.keys(v).length > 0);

/**
 * The downloaded file's name: the response's `Content-Disposition` filename
 * (quotes optional) without any path, else "quorin-audit-logs-" + the time + format.
 */
export function exportFileName(disposition: string | null, format: string, now: Date): string {
  const match = disposition?.match(/filename\*?=(?:UTF-8'')?"?([^";]+)"?/i);
  let name = match?.[1] ? safeDecode(match[1]) : "";
  name = [...(name.split(/[/\\]/).pop() ?? "")]
    .filter((ch) => ch.charCodeAt(0) >= 0x20)
    .join("")
    .trim();
  if (name === "" || name === "." || name === "..") {
    return `quorin-audit-logs-${now.toISOString().replace(/[:.]/g, "-")}.${format}`;
  }
  return name;
}

function safeDecode(v: string): string {
  try {
    return decodeURIComponent(v);
  } catch {
    return v;
  }
}

// --- notification preferences ----------------------------------------------

export type PendingSwitches = ReadonlyMap<string, boolean>;
export const switchKey = (eventType: string, channel: NotificationChannel) => `${eventType}|${channel}`;

/** A pending change, else the user's, else the enterprise's, else the event's default channels, else off. */
export function effectiveSwitch(
  event: NotificationCatalogEntry,
  channel: NotificationChannel,
  prefs: readonly NotificationPreference[],
  pending: PendingSwitches,
): boolean {
  const k = switchKey(event.eventType, channel);
  const p = pending.get(k);
  if (p !== undefined) return p;
  const at = (level: (s: string) => boolean) =>
    prefs.find((x) => x.eventType === event.eventType && x.channel === channel && level(x.scopeLevel));
  const user = at((s) => s === "user");
  if (user) return user.isEnabled;
  const enterprise = at((s) => s !== "user");
  if (enterprise) return enterprise.isEnabled;
  return event.defaultChannels.includes(channel);
}

/** "H:MM" or "HH:MM" into minutes after midnight (capped at 1439); null when unreadable. */
export function parseTime(text: string): number | null {
  const m = text.trim().match(/^(\d{1,2}):(\d{2})$/);
  if (!m) return null;
  const h = Number(m[1]);
  const min = Number(m[2]);
  if (h > 23 || min > 59) return null;
  return Math.min(h * 60 + min, 1439);
}

export function formatMinute(minute: number | null | undefined): string {
  if (minute === null || minute === undefined) return "";
  const m = Math.max(0, Math.min(1439, Math.trunc(minute)));
  return `${String(Math.floor(m / 60)).padStart(2, "0")}:${String(m % 60).padStart(2, "0")}`;
}

/**
 * The quiet hours a save sends from the two time fields: both blank clears
 * the range; one blank, or a time that does not read (no "9:75"), is refused
 * here rather than sent as a half range.
 */
export function quietHoursRequest(
  start: string,
  end: string,
  digestEnabled: boolean,
): { body: SaveQuietHoursRequest } | { error: "invalidTime" | "bothOrNeither" } {
  const blankStart = start.trim() === "";
  const blankEnd = end.trim() === "";
  if (blankStart && blankEnd) return { body: { scope: "user", startMinute: null, endMinute: null, digestEnabled } };
  const startMinute = blankStart ? null : parseTime(start);
  const endMinute = blankEnd ? null : parseTime(end);
  if ((!blankStart && startMinute === null) || (!blankEnd && endMinute === null)) return { error: "invalidTime" };
  if (startMinute === null || endMinute === null) return { error: "bothOrNeither" };
  return { body: { scope: "user", startMinute, endMinute, digestEnabled } };
}
