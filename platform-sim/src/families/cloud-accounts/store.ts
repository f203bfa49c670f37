// Cloud billing accounts of the enterprise, each on one cloud credential.
// Balances and spend are simulated: a check recomputes the days left and the
// status from the credential.
import { enterpriseState } from "../../enterprise-state.ts";
import { DAY, HOUR, SEED_IDS } from "../../state.ts";

export interface StoredCloudAccount {
  id: string;
  name: string;
  provider: string;
  credentialId: string | null;
  balance: number;
  balanceCurrency: string;
  monthlySpend: number;
  dailyAvgSpend: number;
  budgetAmount: number | null;
  status: "active" | "invalid" | "error" | "unchecked";
  lastCheckAt: string | null;
  lastCheckError: string | null;
  regionList: string[];
}

export function currencyOf(provider: string): string {
  return provider === "aws" || provider === "azure" || provider === "google" ? "USD" : "CNY";
}

export function daysLeft(a: StoredCloudAccount): number | null {
  return a.dailyAvgSpend > 0 ? Math.round((a.balance / a.dailyAvgSpend) * 10) / 10 : null;
}

export const cloudAccounts = enterpriseState<StoredCloudAccount[]>("cloud-accounts", {
  empty: () => [],
  seed: (s) => ({
    orgs: {
      [SEED_IDS.demoOrg]: [
        {
          id: "cac_seed_prod",
          name: "阿里云生产账单",
          provider: "aliyun",
          credentialId: "ccr_seed_aliyun",
          balance: 12_860.5,
          balanceCurrency: "CNY",
          monthlySpend: 8_420.37,
          dailyAvgSpend: 280.68,
          budgetAmount: 10_000,
          status: "active",
          lastCheckAt: s.ago(6 * HOUR),
          lastCheckError: null,
          regionList: ["cn-hangzhou", "cn-shanghai"],
        },
        {
          id: "cac_seed_cdn",
          name: "阿里云 CDN 账单",
          provider: "aliyun",
          credentialId: "ccr_seed_aliyun",
          balance: 1_300,
          balanceCurrency: "CNY",
          monthlySpend: 5_600,
          dailyAvgSpend: 200,
          budgetAmount: null,
          status: "active",
          lastCheckAt: s.ago(1 * DAY),
          lastCheckError: null,
          regionList: [],
        },
        {
          id: "cac_seed_aws",
          name: "AWS 测试环境",
          provider: "aws",
          credentialId: "ccr_seed_aws",
          balance: 420,
          balanceCurrency: "USD",
          monthlySpend: 96.2,
          dailyAvgSpend: 3.2,
          budgetAmount: 200,
          status: "unchecked",
          lastCheckAt: null,
          lastCheckError: null,
          regionList: ["us-east-1"],
        },
      ],
    },
  }),
});
