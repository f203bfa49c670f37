import { Button, Chip, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from "@heroui/react";
import type { Campaign, Redemption } from "@/api/campaigns";
import { DataTable, tableQuery, type TableColumnDef } from "@/kit";
import { useRedemptions } from "./useCampaigns";

const columns: TableColumnDef<Redemption>[] = [
  {
    key: "profileId",
    label: "画像",
    render: (r) => (r.profileId ? <span className="font-mono text-xs">{r.profileId}</span> : "匿名"),
  },
  { key: "code", label: "码", render: (r) => (r.code ? <span className="font-mono text-xs">{r.code}</span> : "—") },
  {
    key: "status",
    label: "状态",
    render: (r) => (
      <Chip size="sm" variant="flat" color={r.status === "won" ? "success" : "default"}>
        {r.status}
      </Chip>
    ),
  },
];

export function RedemptionsDialog({ campaign, onClose }: { campaign: Campaign | null; onClose: () => void }) {
  const query = useRedemptions(campaign?.id ?? null);
  const rows = query.data ?? [];
  return (
    <Modal isOpen={campaign !== null} onClose={onClose} size="lg" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader className="flex flex-col gap-1">
          <span>参与/核销明细</span>
          <span className="text-xs font-normal text-default-500">{`${campaign?.name ?? ""} · ${rows.length} 条`}</span>
        </ModalHeader>
        <ModalBody>
          <DataTable
            ariaLabel="参与/核销明细"
            isCompact
            columns={columns}
            rowKey={(r) => r.id}
            {...tableQuery(query)}
            emptyTitle="暂无核销记录"
            emptyHint="该活动尚未产生任何参与/核销。"
          />
        </ModalBody>
        <ModalFooter>
          <Button onPress={onClose}>关闭</Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
