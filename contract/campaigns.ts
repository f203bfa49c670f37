// Campaigns (promotions tied to code scans) and playbooks (recipes that make
// a draft campaign from a few typed parameters): the campaigns and playbook
// pages and the simulator.
import { bool, list, num, optional, record, str, type Shape } from "./shape.ts";

export type CampaignType = "coupon" | "lottery" | "cashback" | "gift";
export type CampaignStatus = "draft" | "active" | "pending_approval" | "paused" | "ended";

export interface CouponReward {
  kind: "coupon";
  discountType: "amount_off" | "percent" | "fixed";
  value: number;
  threshold: number;
  currency: string;
}
export interface CashbackReward {
  kind: "cashback";
  mode: "percent" | "fixed";
  value: number;
  currency: string;
}
export interface GiftReward {
  kind: "gift";
  name: string;
  sku?: string;
}
export interface LotteryPrize {
  name: string;
  weight: number;
}
export interface LotteryReward {
  kind: "lottery";
  winRate: number;
  prizes: LotteryPrize[];
}
export type Reward = CouponReward | CashbackReward | GiftReward | LotteryReward;

/** Delivery rules; every part optional and left out when empty. */
export interface CampaignRules {
  timeWindow?: { start?: string; end?: string; dailyHours?: [number, number] };
  region?: { allow: string[] };
  audience?: { segments: string[] };
  frequency?: { perPerson?: number; perDay?: number };
}

export interface Campaign {
  id: string;
  name: string;
  type: CampaignType | (string & {});
  status: CampaignStatus | (string & {});
  /** Shaped by `type`; an unknown type's reward is shown as it is. */
  reward?: Reward | Record<string, unknown>;
  rules?: CampaignRules;
  needsApproval?: boolean;
  inventoryTotal?: number;
  createdBy?: string;
  createdAt?: number | string;
}

/** POST /quorin/campaigns */
export interface CampaignCreate {
  name: string;
  type: CampaignType;
  reward: Reward;
  rules?: CampaignRules;
  inventoryTotal?: number;
  needsApproval: boolean;
}

/** PUT /quorin/campaigns/{id}: the type travels with the reward so they always match. */
export interface CampaignUpdate {
  name: string;
  type?: CampaignType;
  reward: Reward;
  rules: CampaignRules;
}

export interface ActivateResult {
  pendingApproval: boolean;
}

export interface Redemption {
  id: string;
  profileId?: string;
  code?: string;
  status: string;
  ts?: number | string;
}

export type PlaybookParamType = "number" | "string" | "string[]" | "date" | "enum";

export interface PlaybookParam {
  key: string;
  label: string;
  type: PlaybookParamType | (string & {});
  required?: boolean;
  options?: string[];
}

export interface Playbook {
  id: string;
  name: string;
  description?: string;
  category?: string;
  params?: PlaybookParam[];
}

export type PlaybookParamValue = string | number | string[];

/** POST /quorin/campaigns/from-playbook */
export interface FromPlaybookRequest {
  playbookId: string;
  params: Record<string, PlaybookParamValue>;
}

export interface FromPlaybookResult {
  id: string;
}

const object: Shape<Record<string, unknown>> = record<Record<string, unknown>>({});

export const campaign: Shape<Campaign> = record<Campaign>({
  id: str,
  name: str,
  type: str,
  status: str,
  reward: optional(object),
  rules: optional(record<CampaignRules>({})),
  needsApproval: optional(bool),
  inventoryTotal: optional(num),
});
export const campaignList = list(campaign);
export const activateResult: Shape<ActivateResult> = record<ActivateResult>({ pendingApproval: bool });

export const redemption: Shape<Redemption> = record<Redemption>({
  id: str,
  profileId: optional(str),
  code: optional(str),
  status: str,
});
export const redemptionList = list(redemption);

export const playbookParam: Shape<PlaybookParam> = record<PlaybookParam>({
  key: str,
  label: str,
  type: str,
  required: optional(bool),
  options: optional(list(str)),
});
export const playbook: Shape<Playbook> = record<Playbook>({
  id: str,
  name: str,
  description: optional(str),
  category: optional(str),
  params: optional(list(playbookParam)),
});
export const playbookList = list(playbook);
export const fromPlaybookResult: Shape<FromPlaybookResult> = record<FromPlaybookResult>({ id: str });
