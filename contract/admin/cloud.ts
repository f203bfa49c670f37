// Cloud credentials (access keys the platform stores encrypted and never
// returns) and the cloud billing accounts built on them.
import { bool, list, num, optional, record, str, type Shape } from "../shape.ts";

export const CLOUD_PROVIDERS = [
  "aliyun",
  "aws",
  "tencent",
  "huawei",
  "azure",
  "google",
  "volcengine",
  "rainyun",
] as const;
export type CloudProvider = (typeof CLOUD_PROVIDERS)[number];

/** The `extraConfig` fields of the providers that have any (required on creation, or optional). */
export const CLOUD_PROVIDER_EXTRAS: Record<string, { required: string[]; optional: string[] }> = {
  azure: { required: ["subscriptionId", "tenantId", "resourceGroup", "sshPublicKey"], optional: [] },
  google: { required: ["serviceAccountJson", "projectId", "sshPublicKey"], optional: [] },
  huawei: { required: [], optional: ["domainId"] },
};

/** GET /cloud-credentials: `accessKeyId` is masked; no secret is ever listed. */
export interface CloudCredentialReply {
  id: string;
  name?: string;
  provider?: string;
  accessKeyId?: string;
  region?: string;
  status?: string;
  lastVerifiedAt?: string;
}

/** POST /cloud-credentials */
export interface CreateCloudCredentialRequest {
  name: string;
  provider: string;
  accessKeyId: string;
  accessKeySecret: string;
  extraConfig?: Record<string, string>;
}

/** PATCH /cloud-credentials/{id}: absent fields keep their stored values. */
export interface UpdateCloudCredentialRequest {
  name: string;
  accessKeyId?: string;
  accessKeySecret?: string;
  extraConfig?: Record<string, string>;
}

/** POST /cloud-credentials/{id}/verify */
export interface VerifyReply {
  valid: boolean;
  message?: string;
}

/** GET /cloud-accounts */
export interface CloudAccountReply {
  id: string;
  name?: string;
  provider?: string;
  credentialId?: string;
  credentialName?: string;
  balance?: number;
  balanceCurrency?: string;
  monthlySpend?: number;
  dailyAvgSpend?: number;
  budgetAmount?: number;
  estimatedDaysLeft?: number;
  status?: string;
  lastCheckAt?: string;
  lastCheckError?: string;
  regionList?: string[];
}

/** POST /cloud-accounts */
export interface CreateCloudAccountRequest {
  name: string;
  credentialId: string;
  budgetAmount?: number;
  regionList: string[];
}

/** PATCH /cloud-accounts/{id}: `budgetAmount` null removes the budget. */
export interface UpdateCloudAccountRequest {
  name: string;
  budgetAmount: number | null;
  regionList: string[];
}

export interface CheckAllReply {
  checked: number;
  succeeded: number;
  failed: number;
}

export interface DiagnosisReply {
  status: string;
  message?: string;
}

export const cloudCredentialReply: Shape<CloudCredentialReply> = record<CloudCredentialReply>({
  id: str,
  name: optional(str),
  provider: optional(str),
  accessKeyId: optional(str),
  region: optional(str),
  status: optional(str),
  lastVerifiedAt: optional(str),
});
export const cloudCredentialList: Shape<CloudCredentialReply[]> = list(cloudCredentialReply);
export const verifyReply: Shape<VerifyReply> = record<VerifyReply>({ valid: bool, message: optional(str) });

export const cloudAccountReply: Shape<CloudAccountReply> = record<CloudAccountReply>({
  id: str,
  name: optional(str),
  provider: optional(str),
  credentialId: optional(str),
  credentialName: optional(str),
  balance: optional(num),
  balanceCurrency: optional(str),
  monthlySpend: optional(num),
  dailyAvgSpend: optional(num),
  budgetAmount: optional(num),
  estimatedDaysLeft: optional(num),
  status: optional(str),
  lastCheckAt: optional(str),
  lastCheckError: optional(str),
  regionList: optional(list(str)),
});
export const cloudAccountList: Shape<CloudAccountReply[]> = list(cloudAccountReply);
export const checkAllReply: Shape<CheckAllReply> = record<CheckAllReply>({ checked: num, succeeded: num, failed: num });
export const diagnosisReply: Shape<DiagnosisReply> = record<DiagnosisReply>({ status: str, message: optional(str) });
