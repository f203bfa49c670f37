// The enterprise's own IM applications (Feishu, DingTalk, WeCom). Secrets,
// webhook tokens and AES keys are kept only here.
import type { ImProvider } from "../../../../contract/admin/im-integrations.ts";
import { enterpriseState } from "../../enterprise-state.ts";
import { DAY, SEED_IDS } from "../../state.ts";

export interface StoredImIntegration {
  appId: string | null;
  corpId: string | null;
  agentId: string | null;
  secret: string | null;
  webhookToken: string | null;
  webhookAesKey: string | null;
  approvalCodes: Record<string, string>;
  lastTestedAt: string | null;
}

export interface ImIntegrations {
  configured: Partial<Record<ImProvider, StoredImIntegration>>;
  /** Providers whose platform-wide application applies when the enterprise has none. */
  platformFallback: ImProvider[];
}

export const imIntegrations = enterpriseState<ImIntegrations>("im-integrations", {
  empty: () => ({ configured: {}, platformFallback: ["feishu", "dingtalk"] }),
  seed: (s) => ({
    orgs: {
      [SEED_IDS.demoOrg]: {
        configured: {
          dingtalk: {
            appId: "dingoa8x2m4q7v",
            corpId: "ding5f1c2e8a9b",
            agentId: null,
            secret: s.prng.hex(32),
            webhookToken: s.prng.hex(16),
            webhookAesKey: s.prng.hex(43),
            approvalCodes: { expense: "PROC-7F3A-EXPENSE" },
            lastTestedAt: s.ago(4 * DAY),
          },
        },
        platformFallback: ["feishu", "dingtalk"],
      },
    },
  }),
});
