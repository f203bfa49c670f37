// Outside-platform credentials of one enterprise. Values are kept only here
// (a stand-in for the platform's encrypted vault); the list answer carries the
// non-secret ones as metadata and never a secret.
import type { CredentialField, CredentialRow } from "../../../../contract/credentials.ts";
import { SCOPE_KEY } from "../../../../contract/credentials.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { seedCredentials } from "./seed.ts";

export interface PlatformDef {
  platform: string;
  label: string;
  fields: CredentialField[];
}

const f = (name: string, label: string, extra: Partial<CredentialField> = {}): CredentialField => ({
  name,
  label,
  isSecret: false,
  sensitive: false,
  required: false,
  ...extra,
});
const secret = { isSecret: true, required: true } as const;
const required = { required: true } as const;

export const PLATFORMS: readonly PlatformDef[] = [
  {
    platform: "meta",
    label: "Meta 转化 API",
    fields: [f("pixelId", "Pixel ID", required), f("accessToken", "Access Token", secret), f("ldu", "LDU")],
  },
  {
    platform: "tiktok",
    label: "TikTok Events API",
    fields: [f("pixelCode", "Pixel Code", required), f("accessToken", "Access Token", secret)],
  },
  {
    platform: "google",
    label: "Google Ads 离线转化",
    fields: [
      f("customerId", "Customer ID", required),
      f("conversionActionId", "Conversion Action ID", required),
      f("developerToken", "Developer Token", secret),
    ],
  },
  // Authorised through the store app: nothing secret is typed here.
  {
    platform: "shopify",
    label: "Shopify",
    fields: [f("shopDomain", "店铺域名", required), f("apiVersion", "API 版本")],
  },
  {
    platform: "shoplazza",
    label: "Shoplazza",
    fields: [f("shopDomain", "店铺域名", required), f("accessToken", "Access Token", secret)],
  },
  {
    platform: "woo",
    label: "WooCommerce",
    fields: [
      f("siteUrl", "站点地址", required),
      f("consumerKey", "Consumer Key", { sensitive: true, required: true }),
      f("consumerSecret", "Consumer Secret", secret),
    ],
  },
  {
    platform: "veryfi",
    label: "Veryfi 小票 OCR",
    fields: [f("clientId", "Client ID", required), f("username", "用户名"), f("apiKey", "API Key", secret)],
  },
];

export interface StoredCredential {
  values: Record<string, string>;
  scope: "enterprise" | "platform";
  rotatedAt: number;
}

export type Credentials = Map<string, StoredCredential>;

export const credentials = enterpriseState<Credentials>("credentials", {
  empty: () => new Map(),
  seed: (s) => seedCredentials(s),
});

export function platformDef(platform: string): PlatformDef | undefined {
  return PLATFORMS.find((p) => p.platform === platform);
}

const isHidden = (field: CredentialField) => field.isSecret === true || field.sensitive === true;

/** The list row: non-secret values as metadata, secrets never. */
export function rowOf(def: PlatformDef, stored: StoredCredential | undefined): CredentialRow {
  if (!stored) return { platform: def.platform, label: def.label, configured: false, fields: def.fields };
  const metadata: Record<string, string> = {};
  for (const field of def.fields) {
    const value = stored.values[field.name];
    if (!isHidden(field) && value !== undefined) metadata[field.name] = value;
  }
  if (stored.scope === "platform") metadata[SCOPE_KEY] = "platform";
  return {
    platform: def.platform,
    label: def.label,
    configured: true,
    metadata,
    rotatedAt: stored.rotatedAt,
    fields: def.fields,
  };
}

/** Required fields without a value. */
export function missingFields(def: PlatformDef, stored: StoredCredential | undefined): string[] {
  return def.fields.filter((x) => x.required && !stored?.values[x.name]).map((x) => x.label ?? x.name);
}
