// Cloud-provider access keys of the enterprise. The key secret and the secret
// parts of the provider configuration are kept only here (a stand-in for the
// platform's encrypted vault); the list shows a masked key id.
import { enterpriseState } from "../../enterprise-state.ts";
import { DAY, SEED_IDS } from "../../state.ts";
import { CLOUD_PROVIDER_EXTRAS } from "../../../../contract/admin/cloud.ts";

export type CredentialStatus = "active" | "invalid" | "pending";

export interface StoredCloudCredential {
  id: string;
  name: string;
  provider: string;
  accessKeyId: string;
  accessKeySecret: string;
  extraConfig: Record<string, string>;
  region: string | null;
  status: CredentialStatus;
  lastVerifiedAt: string | null;
  createdAt: string;
}

/** Extra fields per provider: required ones must all be filled when creating. */
export const PROVIDER_EXTRAS = CLOUD_PROVIDER_EXTRAS;

export function maskKeyId(id: string): string {
  if (id === "") return "";
  if (id.length <= 8) return `${id.slice(0, 2)}****`;
  return `${id.slice(0, 4)}****${id.slice(-4)}`;
}

export const cloudCredentials = enterpriseState<StoredCloudCredential[]>("cloud-credentials", {
  empty: () => [],
  seed: (s) => ({
    orgs: {
      [SEED_IDS.demoOrg]: [
        {
          id: "ccr_seed_aliyun",
          name: "阿里云主账号",
          provider: "aliyun",
          accessKeyId: `LTAI${s.prng.hex(16)}`,
          accessKeySecret: s.prng.hex(30),
          extraConfig: {},
          region: "cn-hangzhou",
          status: "active",
          lastVerifiedAt: s.ago(3 * DAY),
          createdAt: s.ago(90 * DAY),
        },
        {
          id: "ccr_seed_aws",
          name: "AWS 测试环境",
          provider: "aws",
          accessKeyId: `AKIA${s.prng.hex(16).toUpperCase()}`,
          accessKeySecret: s.prng.hex(40),
          extraConfig: {},
          region: "us-east-1",
          status: "invalid",
          lastVerifiedAt: s.ago(20 * DAY),
          createdAt: s.ago(120 * DAY),
        },
      ],
    },
  }),
});
