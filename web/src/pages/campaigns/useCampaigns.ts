// Queries and actions of the campaign and playbook pages. Every campaign
// action reports to the page's one banner: it clears it, runs, and shows the
// success text or the platform's refusal.
import { useQuery } from "@tanstack/react-query";
import { audienceSegmentQueries } from "@/api/audienceSegments";
import {
  activateCampaign,
  approveCampaign,
  campaignKeys,
  campaignQueries,
  createCampaign,
  createFromPlaybook,
  deleteCampaign,
  setCampaignStatus,
  updateCampaign,
  type Campaign,
  type CampaignCreate,
  type CampaignUpdate,
  type FromPlaybookRequest,
} from "@/api/campaigns";
import { useAction, useAlertPair } from "@/kit";

export type Banner = ReturnType<typeof useAlertPair>;

export function useCampaignList() {
  return useQuery(campaignQueries.list());
}

/** Playbooks and segments: a failed load leaves an empty list (the page works without them). */
export function usePlaybookOptions() {
  return useQuery(campaignQueries.playbooks()).data ?? [];
}

export function useSegmentOptions() {
  return useQuery(audienceSegmentQueries.list()).data ?? [];
}

/** Whether the segment list failed: the targeting field then says so instead of "no segments". */
export function useSegmentsFailed() {
  // The page has already asked; this only watches the same answer.
  return useQuery({ ...audienceSegmentQueries.list(), refetchOnMount: false }).isError;
}

export function usePlaybooks() {
  return useQuery(campaignQueries.playbooks());
}

export function useRedemptions(id: string | null) {
  return useQuery({ ...campaignQueries.redemptions(id ?? ""), enabled: id !== null });
}

function useBannerAction<V, R>(
  banner: Banner,
  run: (v: V) => Promise<R>,
  success: (r: R, v: V) => string,
  onSuccess?: (r: R, v: V) => void,
) {
  return useAction<V, R>({ run, invalidates: [campaignKeys.all], alerts: banner, success, onSuccess });
}

export function useCampaignActions(banner: Banner, onEdited: () => void) {
  const create = useBannerAction(
    banner,
    (b: CampaignCreate) => createCampaign(b),
    () => "草稿已创建",
  );
  const fromPlaybook = useBannerAction(
    banner,
    (r: FromPlaybookRequest) => createFromPlaybook(r),
    () => "已从玩法库创建活动",
  );
  const activate = useBannerAction(
    banner,
    (c: Campaign) => activateCampaign(c.id),
    (r) => (r.pendingApproval ? "已提交审批,待审批后上线" : "活动已上线"),
  );
  const approve = useBannerAction(
    banner,
    (c: Campaign) => approveCampaign(c.id),
    () => "已审批通过并上线",
  );
  const pause = useBannerAction(
    banner,
    (c: Campaign) => setCampaignStatus(c.id, "paused"),
    () => "活动已暂停",
  );
  const end = useBannerAction(
    banner,
    (c: Campaign) => setCampaignStatus(c.id, "ended"),
    () => "活动已结束",
  );
  const remove = useBannerAction(
    banner,
    (c: Campaign) => deleteCampaign(c.id),
    () => "草稿已删除",
  );
  const copy = useBannerAction(
    banner,
    (c: Campaign) =>
      createCampaign({
        name: `${c.name}(副本)`,
        type: c.type as CampaignCreate["type"],
        reward: c.reward as CampaignCreate["reward"],
        needsApproval: !!c.needsApproval,
      }),
    () => "已复制为草稿",
  );
  const edit = useBannerAction(
    banner,
    ({ id, body }: { id: string; body: CampaignUpdate }) => updateCampaign(id, body),
    () => "活动已更新",
    onEdited,
  );
  return { create, fromPlaybook, activate, approve, pause, end, remove, copy, edit };
}

/** The playbook page's dialog reports inside itself; the page shows the success. */
export function useCreateFromPlaybook(onCreated: (id: string) => void) {
  return useAction({
    run: (r: FromPlaybookRequest) => createFromPlaybook(r),
    invalidates: [campaignKeys.all],
    onSuccess: (r) => onCreated(r.id),
  });
}
