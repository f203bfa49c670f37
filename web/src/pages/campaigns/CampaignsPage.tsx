import { useState } from "react";
import type { Campaign } from "@/api/campaigns";
import { AlertPair, Card, DataTable, PageFrame, StatTile, tableQuery, useAlertPair, useConfirm } from "@/kit";
import { campaignCounts, canDelete, canEdit, canEnd, primaryAction } from "./campaign-logic";
import { campaignColumns } from "./columns";
import { CreateCard } from "./CreateCard";
import { EditDrawer } from "./EditDrawer";
import { RedemptionsDialog } from "./RedemptionsDialog";
import { useCampaignActions, useCampaignList, usePlaybookOptions, useSegmentOptions } from "./useCampaigns";

const DESCRIPTION = "券/抽奖/返现/赠品。玩法库一键起 · 草稿可改/复制/删 · 大奖审批后上线 · 参与核销可查。";

export default function CampaignsPage() {
  const list = useCampaignList();
  const playbooks = usePlaybookOptions();
  const segments = useSegmentOptions();
  const banner = useAlertPair();
  const [editing, setEditing] = useState<Campaign | null>(null);
  const [redeeming, setRedeeming] = useState<Campaign | null>(null);
  const { confirm, dialog } = useConfirm();
  const actions = useCampaignActions(banner, () => setEditing(null));
  const campaigns = list.data ?? [];
  const counts = campaignCounts(campaigns);
  const busy = actions.activate.busy || actions.approve.busy || actions.pause.busy;

  const onPrimary = (c: Campaign) => {
    const action = primaryAction(c.status);
    if (action === "activate") void actions.activate.perform(c);
    else if (action === "approve") void actions.approve.perform(c);
    else if (action === "pause") void actions.pause.perform(c);
  };

  const end = async (c: Campaign) => {
    const ok = await confirm({
      title: "结束活动?",
      body: `「${c.name}」结束后将停止发奖,且不可恢复。`,
      tone: "danger",
      confirmText: "结束",
    });
    if (ok) await actions.end.perform(c);
  };
  const remove = async (c: Campaign) => {
    const ok = await confirm({
      title: "删除草稿?",
      body: `「${c.name}」删除后不可恢复。`,
      tone: "danger",
      confirmText: "删除",
    });
    if (ok) await actions.remove.perform(c);
  };

  return (
    <PageFrame title="营销活动" description={DESCRIPTION}>
      {dialog}
      <AlertPair {...banner.props} />
      <div className="grid gap-4 lg:grid-cols-[minmax(0,5fr)_minmax(0,7fr)]">
        <CreateCard actions={actions} banner={banner} segments={segments} playbooks={playbooks} />
        <Card title="活动列表">
          <div className="mb-4 grid grid-cols-2 gap-3 sm:grid-cols-4">
            <StatTile label="草稿" value={counts.draft} />
            <StatTile label="进行中" value={counts.active} tone="success" />
            <StatTile label="待审批" value={counts.pending} tone={counts.pending > 0 ? "primary" : "default"} />
            <StatTile label="已结束" value={counts.ended} />
          </div>
          <DataTable
            ariaLabel="活动列表"
            isCompact
            columns={campaignColumns(onPrimary, busy)}
            rowKey={(c) => c.id}
            {...tableQuery(list)}
            rowActions={[
              { key: "edit", label: "编辑", isDisabled: (c) => !canEdit(c.status), onAction: setEditing },
              { key: "copy", label: "复制为草稿", onAction: (c) => void actions.copy.perform(c) },
              { key: "redemptions", label: "参与/核销明细", onAction: setRedeeming },
              {
                key: "end",
                label: "结束",
                tone: "danger",
                isDisabled: (c) => !canEnd(c.status),
                onAction: (c) => void end(c),
              },
              {
                key: "delete",
                label: "删除",
                tone: "danger",
                isDisabled: (c) => !canDelete(c.status),
                onAction: (c) => void remove(c),
              },
            ]}
            emptyTitle="暂无活动"
            emptyHint="用左侧手动创建或玩法库一键建第一个活动。"
          />
        </Card>
      </div>
      <EditDrawer
        campaign={editing}
        actions={actions}
        banner={banner}
        segments={segments}
        onClose={() => setEditing(null)}
      />
      <RedemptionsDialog campaign={redeeming} onClose={() => setRedeeming(null)} />
    </PageFrame>
  );
}
