// Campaigns and playbooks.
import { queryOptions } from "@tanstack/react-query";
import {
  activateResult,
  campaignList,
  fromPlaybookResult,
  playbookList,
  redemptionList,
  type ActivateResult,
  type Campaign,
  type CampaignCreate,
  type CampaignRules,
  type CampaignStatus,
  type CampaignType,
  type CampaignUpdate,
  type CashbackReward,
  type CouponReward,
  type FromPlaybookRequest,
  type GiftReward,
  type LotteryPrize,
  type LotteryReward,
  type Playbook,
  type PlaybookParam,
  type PlaybookParamValue,
  type Redemption,
  type Reward,
} from "@contract/campaigns.ts";
import { callJson, getJson, path, postJson, putJson } from "./endpoint";
import { familyKeys } from "./query";

export type {
  ActivateResult,
  Campaign,
  CampaignCreate,
  CampaignRules,
  CampaignStatus,
  CampaignType,
  CampaignUpdate,
  CashbackReward,
  CouponReward,
  FromPlaybookRequest,
  GiftReward,
  LotteryPrize,
  LotteryReward,
  Playbook,
  PlaybookParam,
  PlaybookParamValue,
  Redemption,
  Reward,
};

/** GET /quorin/campaigns */
export const listCampaigns = (signal?: AbortSignal) => getJson("/quorin/campaigns", { signal, shape: campaignList });

/** POST /quorin/campaigns: rules and inventory only when set. */
export const createCampaign = (body: CampaignCreate) =>
  callJson<unknown>("POST", "/quorin/campaigns", {
    body: {
      name: body.name,
      type: body.type,
      reward: body.reward,
      rules: body.rules && Object.keys(body.rules).length ? body.rules : undefined,
      inventoryTotal: body.inventoryTotal,
      needsApproval: body.needsApproval,
    },
  });

/** PUT /quorin/campaigns/{id} */
export const updateCampaign = (id: string, body: CampaignUpdate) =>
  putJson<unknown>(path`/quorin/campaigns/${id}`, { ...body });

/** DELETE /quorin/campaigns/{id} (drafts) */
export const deleteCampaign = (id: string) => callJson<unknown>("DELETE", path`/quorin/campaigns/${id}`);

/** POST /quorin/campaigns/{id}/activate */
export const activateCampaign = (id: string) =>
  postJson(path`/quorin/campaigns/${id}/activate`, {}, { shape: activateResult });

/** POST /quorin/campaigns/{id}/approve */
export const approveCampaign = (id: string) => postJson<unknown>(path`/quorin/campaigns/${id}/approve`);

/** PUT /quorin/campaigns/{id}/status */
export const setCampaignStatus = (id: string, status: "paused" | "ended") =>
  putJson<unknown>(path`/quorin/campaigns/${id}/status`, { status });

/** GET /quorin/campaigns/{id}/redemptions */
export const listRedemptions = (id: string, signal?: AbortSignal) =>
  getJson(path`/quorin/campaigns/${id}/redemptions`, { signal, shape: redemptionList });

/** GET /quorin/campaigns/playbooks */
export const listPlaybooks = (signal?: AbortSignal) =>
  getJson("/quorin/campaigns/playbooks", { signal, shape: playbookList });

/** POST /quorin/campaigns/from-playbook */
export const createFromPlaybook = (req: FromPlaybookRequest) =>
  postJson("/quorin/campaigns/from-playbook", { ...req }, { shape: fromPlaybookResult });

// The campaign page's list has a key of its own (the dashboard's checklist
// reads the same endpoint with a looser shape under ["campaigns", "list"]);
// invalidating `all` refreshes both.
export const campaignKeys = {
  ...familyKeys("campaigns"),
  records: () => ["campaigns", "records"] as const,
  redemptions: (id: string) => ["campaigns", "redemptions", id] as const,
  playbooks: () => ["campaigns", "playbooks"] as const,
};

export const campaignQueries = {
  list: () => queryOptions({ queryKey: campaignKeys.records(), queryFn: ({ signal }) => listCampaigns(signal) }),
  redemptions: (id: string) =>
    queryOptions({ queryKey: campaignKeys.redemptions(id), queryFn: ({ signal }) => listRedemptions(id, signal) }),
  playbooks: () => queryOptions({ queryKey: campaignKeys.playbooks(), queryFn: ({ signal }) => listPlaybooks(signal) }),
};
