// The enterprise's own Feishu, DingTalk and WeCom applications. No secret,
// webhook token or AES key is ever returned: `hasSecret` says one is stored.
import { bool, dict, list, optional, record, str, type Shape } from "../shape.ts";

export const IM_PROVIDERS = ["feishu", "dingtalk", "wecom"] as const;
export type ImProvider = (typeof IM_PROVIDERS)[number];

/** GET /integrations/settings */
export interface ImIntegrationSetting {
  provider: string;
  configured: boolean;
  platformFallback?: boolean;
  appId?: string;
  corpId?: string;
  agentId?: string;
  hasSecret?: boolean;
  approvalCodes?: Record<string, string>;
  lastTestedAt?: string;
}

/** PUT /integrations/settings/{provider}; blank or absent secrets keep the stored ones. */
export interface SaveImIntegrationRequest {
  appId?: string;
  corpId?: string;
  agentId?: string;
  secret?: string;
  webhookToken?: string;
  webhookAesKey?: string;
  approvalCodes: Record<string, string>;
}

/** POST /integrations/settings/{provider}/test */
export interface ImTestReply {
  ok: boolean;
  error?: string;
}

export const imIntegrationSettings: Shape<ImIntegrationSetting[]> = list(
  record<ImIntegrationSetting>({
    provider: str,
    configured: bool,
    platformFallback: optional(bool),
    appId: optional(str),
    corpId: optional(str),
    agentId: optional(str),
    hasSecret: optional(bool),
    approvalCodes: optional(dict(str)),
    lastTestedAt: optional(str),
  }),
);
export const imTestReply: Shape<ImTestReply> = record<ImTestReply>({ ok: bool, error: optional(str) });
