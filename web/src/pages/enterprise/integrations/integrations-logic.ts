// The IM providers' fields and what a save sends: blank secrets are left out
// so the stored ones stay; approval mappings with a blank side are dropped.
import type { ImProvider, SaveImIntegrationRequest } from "@contract/admin/im-integrations.ts";

type FieldKey = "appId" | "corpId" | "agentId" | "secret" | "webhookToken" | "webhookAesKey";

export interface ImProviderDef {
  key: ImProvider;
  console: string;
  fields: Array<{ key: FieldKey; labelKey: string; required?: boolean; secret?: boolean }>;
}

export const PROVIDERS: readonly ImProviderDef[] = [
  {
    key: "feishu",
    console: "https://open.feishu.cn/app",
    fields: [
      { key: "appId", labelKey: "feishuAppId", required: true },
      { key: "secret", labelKey: "appSecret", secret: true },
      { key: "webhookToken", labelKey: "eventToken", secret: true },
      { key: "webhookAesKey", labelKey: "eventAesKey", secret: true },
    ],
  },
  {
    key: "dingtalk",
    console: "https://open-dev.dingtalk.com/",
    fields: [
      { key: "appId", labelKey: "dingtalkAppKey", required: true },
      { key: "secret", labelKey: "appSecret", secret: true },
      { key: "corpId", labelKey: "corpId", required: true },
      { key: "webhookToken", labelKey: "callbackToken", secret: true },
      { key: "webhookAesKey", labelKey: "callbackAesKey", secret: true },
    ],
  },
  {
    key: "wecom",
    console: "https://work.weixin.qq.com/wework_admin/frame",
    fields: [
      { key: "corpId", labelKey: "corpId", required: true },
      { key: "secret", labelKey: "wecomSecret", secret: true },
      { key: "agentId", labelKey: "agentId" },
      { key: "webhookToken", labelKey: "callbackToken", secret: true },
      { key: "webhookAesKey", labelKey: "callbackAesKey", secret: true },
    ],
  },
];

export interface ImForm extends Record<FieldKey, string> {
  codes: Array<{ type: string; code: string }>;
}

export function imRequest(form: ImForm): SaveImIntegrationRequest {
  const approvalCodes: Record<string, string> = {};
  for (const { type, code } of form.codes) if (type.trim() && code.trim()) approvalCodes[type.trim()] = code.trim();
  return {
    appId: form.appId.trim(),
    corpId: form.corpId.trim(),
    agentId: form.agentId.trim(),
    ...(form.secret ? { secret: form.secret } : {}),
    ...(form.webhookToken ? { webhookToken: form.webhookToken } : {}),
    ...(form.webhookAesKey ? { webhookAesKey: form.webhookAesKey } : {}),
    approvalCodes,
  };
}
